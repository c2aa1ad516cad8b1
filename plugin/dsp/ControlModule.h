#pragma once

#include "Compressor.h"
#include "DazeduvDistortion.h"
#include "HighOrderFilter.h"
#include "MeterSource.h"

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
};
