/*
 * Reports a song position that its owner sets by hand: time does not advance by itself, even while
 * playing, so moveTo has to be called for each block that should see a new position. Seconds and
 * beats are derived from the sample position at a fixed tempo and rate.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dazeduv::host
{
    /** A transport at one tempo, as a host's: playing from the start unless stopped. */
    class SteadyPlayHead : public juce::AudioPlayHead
    {
    public:
        SteadyPlayHead (double bpmToReport, double sampleRateToUse) : bpm (bpmToReport), sampleRate (sampleRateToUse) {}

        void moveTo (juce::int64 samplePosition) noexcept { position = samplePosition; }
        void setPlaying (bool shouldPlay) noexcept { playing = shouldPlay; }
        juce::int64 getSamplePosition() const noexcept { return position; }
        bool isPlaying() const noexcept { return playing; }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (playing);
            info.setTimeInSamples (position);
            /* At 48000 Hz and 120 bpm, sample 72000 is 1.5 seconds and 3 quarter notes; the sample
               rate must not be zero. */
            info.setTimeInSeconds (static_cast<double> (position) / sampleRate);
            info.setPpqPosition (static_cast<double> (position) / sampleRate * bpm / 60.0);
            info.setTimeSignature (TimeSignature {});
            return info;
        }

    private:
        double bpm;
        double sampleRate;
        juce::int64 position = 0;
        bool playing = true;
    };
}
