#pragma once

#include "Compressor.h"
#include "DazeduvDistortion.h"
#include "HighOrderFilter.h"
#include "MeterSource.h"
#include "Oversampler.h"

/** The first module of the chain: input trim with a meter, low and high cut, the
    distortion, and the "chop" compressor and limiter pair with automatic make-up. */
class ControlModule : public zavida::MixableEffectBase,
                      public MeterSource
{
public:
    ControlModule();

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void setIsPowered (bool flag) override;
    void preProcessBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    /** The two compressors' current reduction together, in dB (<= 0). */
    float getGainReductionDb() const noexcept;

    /** The chop pair of the higher qualities, for a chain that sleeps through silence. */
    bool isFastChopAtRest() const noexcept { return fastChopCompressor.isAtRest() && fastChopLimiter.isAtRest(); }
    void clearFastChopRunFlags() noexcept
    {
        fastChopCompressor.clearRunFlag();
        fastChopLimiter.clearRunFlag();
    }

    /** The drive's quality (DazeduvDistortion::Quality). Beyond Normal the compressor and
        limiter run at four times the sample rate as well: their gain follows the signal
        within each cycle and would fold its harmonics back as the curves' did. */
    void setQuality (int quality) noexcept;

    /** The module's delay in a quality, at the prepared rate. */
    int getLatencySamples (int quality) const noexcept;

    /** Thresholds and release for the compressor and limiter at either rate. */
    void setChopThresholds (float compressorDb, float limiterDb);
    void setChopRelease (float ms);

    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> inputGain;
    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> outputGain;
    bool moduleOn = true;
    HighOrderFilter lowCut;
    HighOrderFilter highCut;
    DazeduvDistortion distortion;
    juce::AudioBuffer<float> sidechainBuffer;
    HighOrderFilter sidechainFilter;
    Compressor chopCompressor;
    Compressor chopLimiter;

protected:
    void settleParts() noexcept override;

private:
    static constexpr int chopOversampling = 4;

    static void configureChop (HighOrderFilter& sidechain, Compressor& compressor, Compressor& limiter);
    static void runChop (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& sidechain, HighOrderFilter& sidechainHighPass,
                         Compressor& compressor, Compressor& limiter);
    void runChopOversampled (juce::AudioBuffer<float>& buffer);

    // written on the audio thread, read by the meters too
    std::atomic<bool> oversampledChop { false };
    Oversampler chopStage;
    juce::AudioBuffer<float> fastSidechainBuffer;
    HighOrderFilter fastSidechainFilter;
    Compressor fastChopCompressor;
    Compressor fastChopLimiter;
};
