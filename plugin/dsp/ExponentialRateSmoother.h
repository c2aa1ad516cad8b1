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

        // a coefficient of 1 means "follow at once", which must land on the target exactly
        value = coefficient >= 1.0f ? target : value + (target - value) * coefficient;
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
