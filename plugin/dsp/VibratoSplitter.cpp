#include "VibratoSplitter.h"

void VibratoSplitter::initialize (const juce::dsp::ProcessSpec& spec)
{
    modulatedDelay.prepare (spec);
    modulatedDelay.setMaximumDelayInSamples (static_cast<int> (std::ceil (spec.sampleRate * 0.001 * 7.0)));
    maxDepthSamples = static_cast<float> (0.007 * spec.sampleRate);
    phase = { juce::MathConstants<float>::halfPi, 0.0f };

    const auto increment = static_cast<float> (juce::MathConstants<double>::twoPi * 0.5 / spec.sampleRate);
    phaseIncrement = { increment, increment };
}

void VibratoSplitter::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (phase.size()));
    lastNumChannels = numChannels;
    const auto twoPi = juce::MathConstants<float>::twoPi;
    constexpr int chunk = 64;
    std::array<float, chunk> delays {};

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        auto& channelPhase = phase[static_cast<size_t> (channel)];
        const auto increment = phaseIncrement[static_cast<size_t> (channel)];

        // the sweep first, then the line: the sine and the delay's split no longer wait on
        // the interpolator's feedback of the sample before
        for (int start = 0; start < buffer.getNumSamples(); start += chunk)
        {
            const auto count = juce::jmin (chunk, buffer.getNumSamples() - start);

            for (int j = 0; j < count; ++j)
            {
                delays[static_cast<size_t> (j)] = (0.5f * std::sin (channelPhase) + 0.5f) * maxDepthSamples * depth;
                channelPhase += increment;

                if (channelPhase > twoPi)
                    channelPhase -= twoPi;
            }

            // advancePhase() steps the phase in the same way

            modulatedDelay.pushAndPop (channel, samples + start, delays.data(), count);
        }
    }
}

void VibratoSplitter::advancePhase (size_t channel, int numSamples) noexcept
{
    // the same float steps as processBuffer's, so the sweep lands where it would have
    const auto twoPi = juce::MathConstants<float>::twoPi;
    auto& channelPhase = phase[channel];
    const auto increment = phaseIncrement[channel];

    for (int j = 0; j < numSamples; ++j)
    {
        channelPhase += increment;

        if (channelPhase > twoPi)
            channelPhase -= twoPi;
    }
}

void VibratoSplitter::advanceWhileAsleep (int numSamples) noexcept
{
    if (! hasRunSinceCleared())
        return;

    for (int channel = 0; channel < lastNumChannels; ++channel)
        advancePhase (static_cast<size_t> (channel), numSamples);
}
