#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace dazeduv::host
{
    struct ChannelLevels
    {
        float peak = 0.0f;
        float rms = 0.0f;
        int nonFiniteSamples = 0; // NaN or infinity, left out of peak and RMS
    };

    std::vector<ChannelLevels> measureLevels (const juce::AudioBuffer<float>& buffer);

    /** "-6.0" for a gain of 0.5, "-inf" for silence. */
    juce::String formatDecibels (float gain);
}
