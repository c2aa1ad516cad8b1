/*
 * Blends each channel with a delayed copy of itself, added in the first channel and subtracted in
 * the others. The smoothed amount sets the blend, while a count of silent samples and a start-up
 * flag tell restartOverSilence and settleParts when the glide may be restarted or skipped.
 */
#include "StereoSpreader.h"

StereoSpreader::StereoSpreader()
{
    spreadSmoother.riseMs = 10.0f;
    spreadSmoother.fallMs = 100.0f;
}

void StereoSpreader::initialize (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    line.prepare (spec);
    // Room for 50 ms, 2400 samples at 48 kHz; longer delays are limited to it in processBuffer.
    line.setMaximumDelayInSamples (static_cast<int> (std::ceil (0.05 * spec.sampleRate)));
    spreadSmoother.init (spec);
    samplesSinceSound = longSilence;
    startingUp = true;
}

void StereoSpreader::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (spreadSmoother.state.size()));
    const auto delay = juce::jlimit (0.0f, static_cast<float> (line.getMaximumDelayInSamples()),
                                     static_cast<float> (delayMs * sampleRate * 0.001));

    line.setDelay (delay);
    auto sound = false;

    for (int channel = 0; channel < numChannels && ! sound; ++channel)
        sound = buffer.getMagnitude (channel, 0, buffer.getNumSamples()) > 0.0f;

    // Capped so that the count cannot overflow however long the silence lasts.
    samplesSinceSound = sound ? 0 : juce::jmin (longSilence, samplesSinceSound + static_cast<std::uint64_t> (buffer.getNumSamples()));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto sign = channel == 0 ? 1.0f : -1.0f;

        for (int j = 0; j < buffer.getNumSamples(); ++j)
        {
            const auto x = samples[j];
            line.pushSample (channel, x);
            const auto echo = line.popSample (channel);
            const auto amount = spreadSmoother.advance (channel, spreadAmount);
            // With amount 0.3, input 1 and echo 0.5, the first channel gives 0.85 and the others
            // 0.55.
            samples[j] = (1.0f - amount) * x + sign * amount * echo;
        }
    }

    if (startingUp && std::all_of (spreadSmoother.state.begin(), spreadSmoother.state.end(), [this] (float a) { return a == spreadAmount; }))
        startingUp = false;
}
