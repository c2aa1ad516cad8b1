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

    /** While neither the filter nor any of its sections fades in or out, adds the
        sections its next block would run, in order, and returns true; otherwise adds
        nothing and returns false. */
    template <size_t capacity>
    bool appendSteadySections (std::array<BiquadFilter*, capacity>& out, size_t& count) noexcept
    {
        const auto own = getNextPass();

        if (own == NextPass::mixed)
            return false;

        std::array<BiquadFilter*, numSections> on {};
        size_t found = 0;

        for (auto& section : sections)
        {
            const auto pass = section.getNextPass();

            if (pass == NextPass::mixed)
                return false;

            if (pass == NextPass::wet)
                on[found++] = &section;
        }

        if (own == NextPass::dry)
            return true;

        if (count + found > capacity)
            return false;

        for (size_t i = 0; i < found; ++i)
            out[count++] = on[i];

        return true;
    }

    int type = highPass;
    double frequency = 1000.0;
    double q = 0.7071;
    double gainDb = 0.0;
    int order = 1;
    std::array<BiquadFilter, numSections> sections;

protected:
    void settleParts() noexcept override
    {
        for (auto& section : sections)
            section.settle();
    }
};
