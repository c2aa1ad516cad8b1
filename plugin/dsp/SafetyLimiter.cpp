/*
 * Divides each sample by a smoothed divisor that jumps up with a peak above the ceiling and falls
 * back to 1 over the release. Each channel has its own divisor, kept between blocks.
 */
#include "SafetyLimiter.h"

SafetyLimiter::SafetyLimiter()
{
    divisorSmoother.riseMs = 0.0f;
    divisorSmoother.fallMs = 250.0f;
}

void SafetyLimiter::initialize (const juce::dsp::ProcessSpec& spec)
{
    divisorSmoother.init (spec);
}

void SafetyLimiter::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (divisorSmoother.state.size()));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto magnitude = std::abs (samples[i]);

            // Nothing non-finite leaves the last stage, and the divisor never learns from it.
            if (! std::isfinite (magnitude))
            {
                samples[i] = 0.0f;
                continue;
            }

            // The divisor that brings this sample exactly to the ceiling: a magnitude of 2 at
            // ceiling 1 gives 2, while anything below the ceiling asks for 1, no change.
            const auto target = ceiling > magnitude ? 1.0f : juce::jmax (magnitude, 1.0e-6f) / ceiling;
            samples[i] *= 1.0f / divisorSmoother.advance (channel, target);
        }
    }
}
