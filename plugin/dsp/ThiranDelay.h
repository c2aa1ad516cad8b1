#pragma once

#include "DelayRing.h"

/** A delay line with first-order allpass (Thiran) interpolation, computing exactly what
    juce::dsp::DelayLine<float, Thiran> computes, sample for sample, with the same
    interface. */
class ThiranDelay : public DelayRing
{
    struct AllpassSplit
    {
        float delay, fraction, alpha;
        int whole;
    };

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
        state = interpolate (value1, value2, delayFrac, alpha, state);
        advanceRead (channel);
        return state;
    }

    /** One channel of the line worked on for a block: pushes, reads and delay changes
        compute exactly what pushSample, popSample and setDelay compute, with the positions,
        the delay and the interpolator's state held in registers rather than in the line
        between samples. The line takes them back when the block ends. */
    class Block
    {
    public:
        Block (ThiranDelay& lineToUse, int channelToUse) noexcept
            : line (lineToUse), channel (channelToUse), ring (line.cursor (channel)),
              state (line.v[static_cast<size_t> (channel)]),
              parts { line.delay, line.delayFrac, line.alpha, line.delayInt }
        {
        }

        ~Block()
        {
            line.store (channel, ring);
            line.v[static_cast<size_t> (channel)] = state;
            line.delay = parts.delay;
            line.delayInt = parts.whole;
            line.delayFrac = parts.fraction;
            line.alpha = parts.alpha;
        }

        Block (const Block&) = delete;
        Block& operator= (const Block&) = delete;

        void push (float sample) noexcept { ring.push (sample); }
        void setDelay (float newDelayInSamples) noexcept { parts = line.allpassSplit (newDelayInSamples); }

        /** What a read at another delay gives now, interpolated linearly, leaving the line
            and the allpass as they are: a second tap, for a crossfade. Before pop(). */
        float peekLinear (float delayInSamples) const noexcept
        {
            const auto tap = line.split (delayInSamples);
            float value1 = 0.0f, value2 = 0.0f;
            ring.readPair (tap.whole, value1, value2);
            return value1 + tap.fraction * (value2 - value1);
        }

        float pop() noexcept
        {
            float value1 = 0.0f, value2 = 0.0f;
            ring.readPair (parts.whole, value1, value2);
            state = interpolate (value1, value2, parts.fraction, parts.alpha, state);
            ring.advanceRead();
            return state;
        }

    private:
        ThiranDelay& line;
        const int channel;
        Cursor ring;
        float state;
        AllpassSplit parts;
    };

    /** Replaces each sample by what pushSample then popSample (channel, delays[i]) would
        return, sample after sample, so the feedback through the interpolator is the only
        chain left from one sample to the next. Every delay must be zero or more. */
    void pushAndPop (int channel, float* samples, const float* delays, int numSamples) noexcept
    {
        Block block (*this, channel);

        for (int i = 0; i < numSamples; ++i)
        {
            block.push (samples[i]);
            block.setDelay (delays[i]);
            samples[i] = block.pop();
        }
    }

private:
    /** The allpass between the two samples of a read, from its last output. */
    static float interpolate (float value1, float value2, float fraction, float alpha, float last) noexcept
    {
        return fraction == 0 ? value1 : value2 + alpha * (value1 - last);
    }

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
