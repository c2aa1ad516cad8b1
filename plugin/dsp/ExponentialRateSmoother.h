#pragma once

#include <juce_dsp/juce_dsp.h>

/** A one-pole smoother per channel with separate rise and fall times. */
class ExponentialRateSmoother
{
public:
    /** Set riseMs and fallMs before calling this. */
    void init (const juce::dsp::ProcessSpec& spec);

    /** Moves one channel's value a step towards target and returns it. */
    float advance (int channel, float target) noexcept
    {
        auto& value = state[static_cast<size_t> (channel)];
        const auto coefficient = target > value ? riseCoeff : fallCoeff;

        // A coefficient of 1 means "follow at once", which must land on the target exactly.
        // A step too small to change a float would leave the value stalled short of its
        // target for ever (70 us short of a 250 ms delay time): it lands there instead.
        const auto next = value + (target - value) * coefficient;
        value = (coefficient >= 1.0f || next == value) ? target : next;
        return value;
    }

    static float coefficientFor (float timeMs, float sampleRate);

    std::vector<float> state;
    float riseMs = 0.0f;
    float fallMs = 0.0f;
    float riseCoeff = 1.0f;
    float fallCoeff = 1.0f;
    float sampleRate = 48000.0f;
};
