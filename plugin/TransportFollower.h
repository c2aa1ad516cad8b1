#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** Where the host's song is in each block it plays: the host's own report where it gives
    one, and where a block comes without one (LV2 hosts report the position only when it
    changes other than by playing on) the last report moved on by what has played since.
    Audio thread only. */
class TransportFollower
{
public:
    struct Song
    {
        juce::int64 samplePosition;

        /** The song did not simply go on from the block before: it started, looped or was
            moved. */
        bool jumped;
    };

    /** Nothing known of the song: the next block that plays has jumped. */
    void prepare (double sampleRate) noexcept;

    /** For the block about to be processed: where the song is while the host plays it,
        nothing while the host is stopped or gives no position. */
    std::optional<Song> follow (const juce::Optional<juce::AudioPlayHead::PositionInfo>& report, int numSamples) noexcept;

private:
    std::optional<juce::int64> samplePositionIn (const juce::AudioPlayHead::PositionInfo& report) const noexcept;

    double sampleRate = 48000.0;
    bool playing = false;
    juce::int64 expectedPosition = 0;
};
