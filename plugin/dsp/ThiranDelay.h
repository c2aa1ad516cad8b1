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
        const auto parts = allpassSplit (newDelayInSamples);
        delay = parts.delay;
        delayInt = parts.whole;
        delayFrac = parts.fraction;
        alpha = parts.alpha;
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

    /** Replaces each sample by what pushSample then popSample (channel, delays[i]) would
        return, sample after sample. The positions, the delay and the interpolator's state
        stay in registers for the whole block rather than in the line between samples, so
        the feedback through the interpolator is the only chain left from one sample to
        the next. Every delay must be zero or more. */
    void pushAndPop (int channel, float* samples, const float* delays, int numSamples) noexcept
    {
        auto ring = cursor (channel);
        auto state = v[static_cast<size_t> (channel)];
        auto parts = AllpassSplit { delay, delayFrac, alpha, delayInt };

        for (int i = 0; i < numSamples; ++i)
        {
            ring.push (samples[i]);
            parts = allpassSplit (delays[i]);

            float value1 = 0.0f, value2 = 0.0f;
            ring.readPair (parts.whole, value1, value2);
            state = parts.fraction == 0 ? value1 : value2 + parts.alpha * (value1 - state);
            samples[i] = state;
            ring.advanceRead();
        }

        store (channel, ring);
        v[static_cast<size_t> (channel)] = state;
        delay = parts.delay;
        delayInt = parts.whole;
        delayFrac = parts.fraction;
        alpha = parts.alpha;
    }

private:
    struct AllpassSplit
    {
        float delay, fraction, alpha;
        int whole;
    };

    AllpassSplit allpassSplit (float newDelayInSamples) const noexcept
    {
        auto parts = split (newDelayInSamples);

        // the allpass is well behaved for fractions between 0.618 and 1.618
        if (parts.fraction < 0.618f && parts.whole >= 1)
        {
            parts.fraction++;
            parts.whole--;
        }

        return { parts.delay, parts.fraction, (1 - parts.fraction) / (1 + parts.fraction), parts.whole };
    }

    float alpha = 0.0f;
};
