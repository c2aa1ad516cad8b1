#pragma once

#include "PendingFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace dazeduv::host
{
    struct LoadedAudio
    {
        juce::AudioBuffer<float> buffer;
        double sampleRate = 0.0;
    };

    /** Reads a whole WAV, AIFF or FLAC file, or throws a HostError naming the file.
        maxSeconds > 0 stops reading after that much audio. */
    LoadedAudio readAudioFile (const juce::File& file, double maxSeconds = 0.0);

    /** Fits audio to the channel count of a layout. Mono is copied to every
        channel; more channels than wanted fold down, all of them into mono, or
        for stereo the 1st, 3rd, ... into the left and the 2nd, 4th, ... into the
        right. Folded channels are averaged, so full scale stays full scale. */
    juce::AudioBuffer<float> fitChannels (const juce::AudioBuffer<float>& source, int numChannels);

    /** A 24-bit WAV that only appears under its name once commit() is called.
        Until then it lives in a temporary file beside the destination, which
        is removed if the object goes away uncommitted: a failed run leaves
        nothing that looks like a result. */
    class PendingWavFile : public PendingFile
    {
    public:
        PendingWavFile (const juce::File& destination, const juce::AudioBuffer<float>& audio, double sampleRate);
    };
}
