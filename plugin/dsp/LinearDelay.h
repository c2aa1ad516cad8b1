#pragma once

#include "DelayRing.h"

/** A delay line with linear interpolation, computing exactly what
    juce::dsp::DelayLine<float, Linear> computes, sample for sample, with the same
    interface. */
class LinearDelay : public DelayRing
{
public:
    void setDelay (float newDelayInSamples) noexcept { splitDelay (newDelayInSamples); }

    /** A negative delay keeps the one set last. */
    float popSample (int channel, float delayInSamples = -1.0f) noexcept
    {
        if (delayInSamples >= 0)
            setDelay (delayInSamples);

        float value1 = 0.0f, value2 = 0.0f;
        readPair (channel, value1, value2);
        advanceRead (channel);
        return value1 + delayFrac * (value2 - value1);
    }
};
