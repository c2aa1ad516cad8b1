/*
 * Measures each channel of a buffer with a LevelAccumulator of its own, and turns linear gains
 * into decibel text.
 */
#include "Levels.h"

#include "LevelAccumulator.h"

#include <cmath>

namespace dazeduv::host
{
    std::vector<ChannelLevels> measureLevels (const juce::AudioBuffer<float>& buffer)
    {
        std::vector<ChannelLevels> levels;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            LevelAccumulator accumulated;
            const auto* samples = buffer.getReadPointer (channel);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                accumulated.add (samples[i]);

            levels.push_back ({ accumulated.peak, accumulated.rms(), accumulated.nonFinite });
        }

        return levels;
    }

    juce::String formatDecibels (float gain)
    {
        // The -1000 floor lies below silenceFloorDb, so a gain of zero reads as silence; 0.5 gives
        // -6.02 and prints as "-6.0".
        const auto decibels = juce::Decibels::gainToDecibels (gain, -1000.0f);

        if (decibels < silenceFloorDb)
            return "silence";

        return juce::String (decibels, 1);
    }
}
