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

    /** Levels below this read as silence: it lies beneath the last bit of a 24-bit file
        (-144.5 dBFS), and the window's meters show nothing below -60 dBFS already; what the
        chain leaves below it (a reverb's last rounding, -260 dBFS) means nothing. */
    constexpr float silenceFloorDb = -144.0f;

    /** "-6.0" for a gain of 0.5, "silence" below silenceFloorDb. */
    juce::String formatDecibels (float gain);
}
