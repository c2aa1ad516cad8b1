/*
 * Turns the host's reports into a sample position for each block and a flag for breaks in
 * playback. follow() compares the reported position with the one predicted at the block before,
 * then predicts the next from the block's length. prepare() sets the rate used to convert seconds
 * and beats.
 */
#include "TransportFollower.h"

void TransportFollower::prepare (double rate) noexcept
{
    sampleRate = rate;
    playing = false;
    expectedPosition = 0;
}

std::optional<juce::int64> TransportFollower::samplePositionIn (const juce::AudioPlayHead::PositionInfo& report) const noexcept
{
    if (const auto samples = report.getTimeInSamples())
        return *samples;

    const auto fromSeconds = [this] (double seconds) -> std::optional<juce::int64>
    {
        const auto samples = seconds * sampleRate;

        // a position no song reaches is no position
        if (! std::isfinite (samples) || std::abs (samples) > 1.0e15)
            return std::nullopt;

        return static_cast<juce::int64> (std::llround (samples));
    };

    if (const auto seconds = report.getTimeInSeconds())
        return fromSeconds (*seconds);

    // Taken as if the tempo had held from the start: 8 beats at 120 bpm are 4 s, or 192000 samples
    // at 48 kHz.
    if (const auto beats = report.getPpqPosition())
        if (const auto bpm = report.getBpm(); bpm.hasValue() && *bpm > 0.0)
            return fromSeconds (*beats * 60.0 / *bpm);

    return std::nullopt;
}

std::optional<TransportFollower::Song> TransportFollower::follow (const juce::Optional<juce::AudioPlayHead::PositionInfo>& report,
                                                                  int numSamples) noexcept
{
    if (report.hasValue())
    {
        const auto position = report->getIsPlaying() ? samplePositionIn (*report) : std::nullopt;

        if (! position.has_value())
        {
            // Makes the next position reported while playing a jump, even if the song resumes
            // exactly where it stopped.
            playing = false;
            return std::nullopt;
        }

        // The match is exact: after 512 samples from 1000, only 1512 goes on without a jump.
        const auto jumped = ! playing || *position != expectedPosition;
        playing = true;
        expectedPosition = *position + numSamples;
        return Song { *position, jumped };
    }

    if (! playing)
        return std::nullopt;

    const auto position = expectedPosition;
    expectedPosition += numSamples;
    return Song { position, false };
}
