#include "Levels.h"

#include <cmath>

namespace dazeduv::host
{
    std::vector<ChannelLevels> measureLevels (const juce::AudioBuffer<float>& buffer)
    {
        std::vector<ChannelLevels> levels;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            ChannelLevels measured;
            double sumOfSquares = 0.0;
            int finiteSamples = 0;
            const auto* samples = buffer.getReadPointer (channel);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                if (! std::isfinite (samples[i]))
                {
                    ++measured.nonFiniteSamples;
                    continue;
                }

                measured.peak = juce::jmax (measured.peak, std::abs (samples[i]));
                sumOfSquares += static_cast<double> (samples[i]) * samples[i];
                ++finiteSamples;
            }

            if (finiteSamples > 0)
                measured.rms = static_cast<float> (std::sqrt (sumOfSquares / finiteSamples));

            levels.push_back (measured);
        }

        return levels;
    }

    juce::String formatDecibels (float gain)
    {
        if (gain <= 0.0f)
            return "-inf";

        return juce::String (juce::Decibels::gainToDecibels (gain, -1000.0f), 1);
    }
}
