#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace dazeduv::host
{
    /** A transport that plays from the start at one tempo, as a host's does. */
    class SteadyPlayHead : public juce::AudioPlayHead
    {
    public:
        SteadyPlayHead (double bpmToReport, double sampleRateToUse) : bpm (bpmToReport), sampleRate (sampleRateToUse) {}

        void moveTo (juce::int64 samplePosition) noexcept { position = samplePosition; }

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (true);
            info.setTimeInSamples (position);
            info.setTimeInSeconds (static_cast<double> (position) / sampleRate);
            info.setPpqPosition (static_cast<double> (position) / sampleRate * bpm / 60.0);
            info.setTimeSignature (TimeSignature {});
            return info;
        }

    private:
        double bpm;
        double sampleRate;
        juce::int64 position = 0;
    };
}
