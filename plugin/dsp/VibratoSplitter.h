#pragma once

#include "ThiranDelay.h"

#include <zavida_core/zavida_core.h>

/** A slow stereo vibrato: a delay swept between 0 and 7 ms by a 0.5 Hz sine, the
    two channels a quarter period apart. Outputs only the modulated signal.

    The sweep runs freely, or, while the host plays and says where its song is, at the
    phase the song position gives (the phase it starts with at position 0, moved on by
    the position): a passage then sounds the same each time it is played. Moving from
    one to the other while the line holds sound crossfades from the old sweep to the
    new one; over a silent line the new sweep simply takes over. */
class VibratoSplitter : public zavida::MixableEffectBase
{
public:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    /** The sweep for the block about to be processed, from the host's song position in
        samples. jumped: the song did not simply go on from the last block (it started,
        looped or was moved). */
    void followSong (juce::int64 samplePosition, bool jumped) noexcept;

    /** The sweep runs on freely from where the song left it. */
    void runFree() noexcept;

    /** Moves the sweep on by numSamples as processing them would have, when the block ran
        in the last block processed (the chain sleeps through silence; the sweep does not). */
    void advanceWhileAsleep (int numSamples) noexcept;

    bool isFollowingSong() const noexcept { return followingSong; }

    /** How long the move from one sweep to another crossfades. */
    static constexpr double crossfadeSeconds = 0.02;

    float maxDepthSamples = 0.0f;
    float depth = 1.0f;
    ThiranDelay modulatedDelay;
    std::array<float, 2> phase { juce::MathConstants<float>::halfPi, 0.0f };
    std::array<float, 2> phaseIncrement { 0.0f, 0.0f };

private:
    static constexpr std::array<double, 2> startPhase { juce::MathConstants<double>::halfPi, 0.0 };

    void advancePhase (size_t channel, int numSamples) noexcept;
    void processFree (int channel, float* samples, int numSamples) noexcept;
    void processSong (int channel, float* samples, int numSamples, int offset) noexcept;
    double songAt (int offset) const noexcept;
    void processCrossfade (int channel, float* samples, int numSamples) noexcept;
    float songPhase (size_t channel, double samplesIntoPeriod) const noexcept;
    void advanceSong (int numSamples) noexcept;
    bool lineIsSilent() const noexcept;

    int lastNumChannels = 0;

    bool followingSong = false;
    double songSamples = 0.0;      // the song position within one period of the sweep
    double periodSamples = 96000.0;
    double radiansPerSample = 0.0;

    // the sweep being left, read beside the new one while the crossfade lasts
    std::array<float, 2> fadingPhase { 0.0f, 0.0f };
    int crossfadeLength = 960;
    int crossfadeLeft = 0;

    std::uint64_t samplesSinceSound = 0; // since the line last took in anything but silence
};
