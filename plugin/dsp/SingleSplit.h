#pragma once

#include "HighOrderFilter.h"

/** Splits a signal into a low and a high band with a second-order crossover made
    of four first-order filters. */
class SingleSplit
{
public:
    SingleSplit();

    void init (const juce::dsp::ProcessSpec& spec);
    void setSplitFrequency (float hz);

    /** Every filter's ramps at their targets (zavida::MixableEffectBase::settle()). */
    void settle() noexcept
    {
        for (auto* filter : { &lowPass1, &lowPass2, &highPass1, &highPass2 })
            filter->settle();
    }

    /** Fills the two bands from the buffer and leaves the buffer as it was. */
    void splitBuffer (const juce::AudioBuffer<float>& buffer);

    /** Fills one band only, for a caller that never reads the other; the other band's
        filters then stand still. */
    void fillLowBand (const juce::AudioBuffer<float>& buffer);
    void fillHighBand (const juce::AudioBuffer<float>& buffer);

    juce::AudioBuffer<float> lowBuffer;
    juce::AudioBuffer<float> highBuffer;
    HighOrderFilter lowPass1;
    HighOrderFilter lowPass2;
    HighOrderFilter highPass1;
    HighOrderFilter highPass2;

private:
    void runInSeries (HighOrderFilter& first, HighOrderFilter& second, juce::AudioBuffer<float>& band);

    int preparedBlockSize = 0;
};
