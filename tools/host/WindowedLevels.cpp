/*
 * Cuts a buffer into back-to-back windows and takes one peak and one RMS from the samples of all
 * channels together, with a fresh accumulator for each window; an empty buffer gives an empty
 * list.
 */
#include "WindowedLevels.h"

#include "LevelAccumulator.h"

namespace dazeduv::host
{
    std::vector<WindowLevel> measureWindowLevels (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                                  double windowSeconds)
    {
        std::vector<WindowLevel> windows;
        // 0.01 s at 44100 Hz makes 441 samples; the minimum of 1 keeps the loop below moving
        // forward.
        const auto windowLength = juce::jmax (1, juce::roundToInt (windowSeconds * sampleRate));
        const auto numSamples = buffer.getNumSamples();

        for (int start = 0; start < numSamples; start += windowLength)
        {
            const auto end = juce::jmin (numSamples, start + windowLength);
            LevelAccumulator accumulated;

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto* samples = buffer.getReadPointer (channel);

                for (int i = start; i < end; ++i)
                    accumulated.add (samples[i]);
            }

            windows.push_back ({ start / sampleRate, accumulated.peak, accumulated.rms() });
        }

        return windows;
    }
}
