#pragma once

#include "DelayRing.h"

/** A delay line with first-order allpass (Thiran) interpolation, computing exactly what
    juce::dsp::DelayLine<float, Thiran> computes, sample for sample, with the same
    interface. */
class ThiranDelay : public DelayRing
{
public:
    void setDelay (float newDelayInSamples) noexcept
    {
        splitDelay (newDelayInSamples);

        if (delayFrac < 0.618f && delayInt >= 1)
        {
            delayFrac++;
            delayInt--;
        }

        alpha = (1 - delayFrac) / (1 + delayFrac);
    }

    /** A negative delay keeps the one set last. */
    float popSample (int channel, float delayInSamples = -1.0f) noexcept
    {
        if (delayInSamples >= 0)
            setDelay (delayInSamples);

        float value1 = 0.0f, value2 = 0.0f;
        readPair (channel, value1, value2);
        auto& state = v[static_cast<size_t> (channel)];
        const auto output = delayFrac == 0 ? value1 : value2 + alpha * (value1 - state);
        state = output;
        advanceRead (channel);
        return output;
    }

private:
    float alpha = 0.0f;
};
