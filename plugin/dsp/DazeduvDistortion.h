#pragma once

#include "Oversampler.h"
#include "SingleSplit.h"

/** The product's distortion: the band above 600 Hz is saturated through a normalised
    hyperbolic-tangent curve driven by up to 60 dB, the band below a selectable upper
    crossover is kept and shaped once more. The dry path runs through twin crossovers
    so the distortion's mix blends phase-aligned signals. */
class DazeduvDistortion : public zavida::MixableEffectBase
{
public:
    DazeduvDistortion();

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBufferDry (juce::AudioBuffer<float>& buffer) override;

    /** The two shaping curves, for a drive gain a. */
    static double driveShape (double x, double a) noexcept;
    static double driveShape (double x, double a, double tanhOfA) noexcept;
    static double toneShape (double x) noexcept;

    /** The curves over a block in place, as the Normal quality runs them: in single
        precision through the vector tanh, within a few tenths of a millionth of full
        scale of driveShape and toneShape. */
    static void driveCurve (float* samples, int numSamples, double a) noexcept;
    static void toneCurve (float* samples, int numSamples) noexcept;

    /** Moves the upper crossover of both paths. */
    void setToneSplitFrequency (float hz);

    /** How the curves are computed. Normal: at the sample rate, with no delay. The others
        keep what the curves make above the audio band from folding back into it: the
        drive curve runs at a multiple of the sample rate through its antiderivative
        (which averages the curve over each step instead of sampling it), the tone curve at
        twice the rate; the tone filter between them stays at the sample rate, so the
        harmonics keep their levels. They delay the wet path by getLatencySamples(). */
    enum Quality
    {
        normal = 0,
        high = 1,
        ultra = 2,
        numQualities = 3
    };

    /** Takes effect at once; a caller switching while audio runs fades around it. */
    void setQuality (int newQuality) noexcept;
    int getQuality() const noexcept { return quality; }

    /** The wet path's delay in the current quality, or in another, at the prepared rate. */
    int getLatencySamples() const noexcept { return getLatencySamples (quality); }
    int getLatencySamples (int qualityToAsk) const noexcept;

    /** The drive curve's factor of the sample rate in each quality. */
    static int driveOversampling (int qualityToAsk) noexcept;

    float driveMinDb = 0.0f;
    float driveMaxDb = 60.0f;
    float splitMinHz = 2000.0f;
    float splitMaxHz = 12000.0f;
    double driveGain = 50.0;
    SingleSplit lowSplit;
    SingleSplit toneSplit;
    SingleSplit lowSplitDry;
    SingleSplit toneSplitDry;
    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> outputGain;

protected:
    void settleParts() noexcept override
    {
        for (auto* split : { &lowSplit, &toneSplit, &lowSplitDry, &toneSplitDry })
            split->settle();

        outputGain.settle();
    }

private:
    struct Stages
    {
        Oversampler drive, tone;
    };

    void processCurvesOversampled (juce::AudioBuffer<float>& buffer, Stages& stages);
    void driveCurveByAntiderivative (float* samples, int numSamples, size_t channel) noexcept;

    int quality = normal;
    std::array<Stages, numQualities - 1> oversampledStages;

    // the antiderivative curve's last input per channel
    std::array<double, 2> lastShaped {};

    static void copyBand (const juce::AudioBuffer<float>& band, juce::AudioBuffer<float>& destination);
    static void sumBands (const SingleSplit& split, juce::AudioBuffer<float>& destination);
};
