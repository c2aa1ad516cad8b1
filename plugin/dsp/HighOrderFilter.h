#pragma once

#include "BiquadFilter.h"

/** A Butterworth low-pass or high-pass of order 1 to 12, made of up to six
    second-order sections that are switched in and out through their power ramps. */
class HighOrderFilter : public zavida::MixableEffectBase
{
public:
    enum FilterType
    {
        lowPass = 0,
        highPass = 1
    };

    static constexpr int maximumOrder = 12;
    static constexpr size_t numSections = 6;

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    float processSample (float sample, int channel) override;

    /** Distributes type, frequency, Q and power over the sections. */
    void updateFilters();

    int type = highPass;
    double frequency = 1000.0;
    double q = 0.7071;
    double gainDb = 0.0;
    int order = 1;
    std::array<BiquadFilter, numSections> sections;
};
