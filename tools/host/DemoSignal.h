#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dazeduv::host
{
    /** The signal rendered when no input file is given: a steady chord with slow
        vibrato under a pattern of drum-like hits. The last half second (the last
        quarter of a shorter signal) is silent, so tails and the return to
        silence can be heard.

        It is the same every time for the same arguments, its peak sits at
        -1 dBFS, and with two channels the sides differ slightly (hits panned,
        vibrato out of phase) so that a channel swap or a collapse to mono shows. */
    juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds, int numChannels);

    inline constexpr double defaultDemoSeconds = 4.0;
    inline constexpr float demoPeakGain = 0.891251f; // -1 dBFS
}
