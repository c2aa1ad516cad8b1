#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace dazeduv::host
{
    /** Peak and RMS of all channels together over one short window. */
    struct WindowLevel
    {
        double startSeconds = 0.0;
        float peak = 0.0f;
        float rms = 0.0f;
    };

    /** The levels of consecutive windows of about windowSeconds (the last may be
        shorter), for drawing a level over time. NaN and infinity are left out. */
    std::vector<WindowLevel> measureWindowLevels (const juce::AudioBuffer<float>& buffer, double sampleRate,
                                                  double windowSeconds = 0.01);
}
