#include "WindowedLevels.h"

#include <cmath>

namespace dazeduv::host
{
    std::vector<WindowLevel> measureWindowLevels (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                                  double windowSeconds)
    {
        std::vector<WindowLevel> windows;
        const auto windowLength = juce::jmax (1, juce::roundToInt (windowSeconds * sampleRate));
        const auto numSamples = buffer.getNumSamples();

        for (int start = 0; start < numSamples; start += windowLength)
        {
            const auto end = juce::jmin (numSamples, start + windowLength);
            WindowLevel window { start / sampleRate, 0.0f, 0.0f };
            double sumOfSquares = 0.0;
            int counted = 0;

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                const auto* samples = buffer.getReadPointer (channel);

                for (int i = start; i < end; ++i)
                {
                    if (! std::isfinite (samples[i]))
                        continue;

                    window.peak = juce::jmax (window.peak, std::abs (samples[i]));
                    sumOfSquares += static_cast<double> (samples[i]) * samples[i];
                    ++counted;
                }
            }

            if (counted > 0)
                window.rms = static_cast<float> (std::sqrt (sumOfSquares / counted));

            windows.push_back (window);
        }

        return windows;
    }
}
