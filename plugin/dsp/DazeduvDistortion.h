#pragma once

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

    /** Moves the upper crossover of both paths. */
    void setToneSplitFrequency (float hz);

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

private:
    static void copyBand (const juce::AudioBuffer<float>& band, juce::AudioBuffer<float>& destination);
    static void sumBands (const SingleSplit& split, juce::AudioBuffer<float>& destination);
};
