#pragma once

#include "ExponentialRateSmoother.h"
#include "HighOrderFilter.h"
#include "ThiranDelay.h"

/** A tempo-synchronised stereo feedback delay. It outputs only the echoes. */
class SyncedDelay : public zavida::MixableEffectBase
{
public:
    enum Channel
    {
        left = 0,
        right = 1
    };

    enum SyncTime
    {
        thirtySecondTriplet = 0,
        thirtySecond,
        dottedThirtySecond,
        sixteenthTriplet,
        sixteenth,
        dottedSixteenth,
        eighthTriplet,
        eighth,
        dottedEighth,
        quarterTriplet,
        quarter,
        dottedQuarter,
        halfTriplet,
        half,
        dottedHalf,
        whole,
        twoWholes,
        fourWholes
    };

    /** Tempi a host may report outside this range are held at its ends. */
    static constexpr float minimumBpm = 5.0f;
    static constexpr float maximumBpm = 999.0f;

    /** No line ever grows beyond this, whatever the tempo. */
    static constexpr double longestLineSeconds = 60.0;

    SyncedDelay();

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    void setSyncTime (int noteValue, Channel channel);

    /** Takes a host tempo; values that are not a usable tempo keep the previous one.
        True when the tempo in use changed. */
    bool setBpm (float newBpm) noexcept;

    /** The length of a note value at a tempo, in ms; -1 for values outside the table. */
    static float noteLengthMs (int noteValue, float bpm) noexcept;

    void setFeedback (float amount) { feedback.setTargetValue (amount); }

    /** Routing changes wait for the write path to fade out. */
    void changeRouting (int newRouting);

    int getMaximumDelaySamples (Channel channel) const noexcept;
    float getSyncedTimeMs (Channel channel) const noexcept { return syncedTimeMs[static_cast<size_t> (channel)]; }
    int getSyncTime (Channel channel) const noexcept { return channel == left ? syncTimeLeft : syncTimeRight; }
    int getRouting() const noexcept { return routing; }
    int getPendingRouting() const noexcept { return pendingRouting; }
    float getBpm() const noexcept { return bpm; }

    /** Whether the block may stop running on silence without changing what it will sound
        like: nothing glides, and what went into and came out of the lines has stayed below
        quietLevel for longer than the lines' delays (or the block has not run since its run
        flag was cleared). What lies further back in the lines stays as it is, asleep or
        awake: advanceWhileAsleep() moves the lines on as the silence would. */
    bool isAtRest() const noexcept;

    /** Pushes the silence of a skipped block through both lines, when the block ran in the
        last block processed. Once a sleep has written silence over both whole rings, the
        positions are moved when the lines are next used: an asleep block then only counts
        (touching none of the lines' memory), and one move over the rest of the sleep leaves
        them exactly as a move per block would. */
    void advanceWhileAsleep (int numSamples) noexcept;

    /** When the lines hold nothing that could be heard (nothing above quietLevel as far
        back as they are read), the delay times glide in from nothing and the write path
        fades in again, as in a new instance: a song started over silence sounds the same wherever and whenever it
        starts. Otherwise the echoes ring on and nothing changes. */
    void restartOverSilence() noexcept;

    /** A delay time or feedback on its way to a new value: work to do even on silence
        (unless the block has not run since its run flag was cleared). */
    bool isGliding() const noexcept;

    /** Lines that hold nothing above this give out nothing above it (the feedback, its
        filter and its saturation never raise a level), which the gains after the delay
        keep below a tenth of a millionth of full scale. */
    static constexpr float quietLevel = 5.0e-10f;

    using Line = ThiranDelay;

    Line delayLeft;
    Line delayRight;
    HighOrderFilter feedbackFilter;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> feedback;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> inputFade;
    ExponentialRateSmoother timeSmootherLeft;
    ExponentialRateSmoother timeSmootherRight;

protected:
    /** The feedback at its target, a routing change made at once; the delay times at their
        targets unless they are still gliding in from nothing, as a new stream's do (that,
        and the write path fading in, are the stream's start, which runs its course). */
    void settleParts() noexcept override;

private:
    void growLineIfNeeded (Line& line, int& maximumSamples, float timeMs);
    void catchUpWithTheSleep() noexcept;

    /** The line's read position follows the delay time, which changes only while the
        time glides; the interpolator is recomputed only when the delay differs from the
        one it was last set to (NaN: not set since the line was sized). */
    static float readWithDelay (Line::Block& line, float& appliedDelay, float delayInSamples) noexcept;

    int routing = 0;
    int pendingRouting = 0;
    int syncTimeLeft = fourWholes;
    int syncTimeRight = fourWholes;
    float bpm = 120.0f;
    std::array<float, 2> syncedTimeMs { 100.0f, 100.0f };
    std::array<int, 2> maximumDelaySamples { 0, 0 };
    std::array<float, 2> appliedDelaySamples { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN() };
    double sampleRate = 48000.0;
    static constexpr std::uint64_t alwaysQuiet = std::uint64_t { 1 } << 48;
    std::uint64_t silenceWrittenAsleep = 0; // since the lines last ran
    std::uint64_t quietSamples = alwaysQuiet; // since the lines last took in or gave out more than quietLevel
    std::uint64_t sleptSamples = 0; // silence the lines' positions have yet to be moved on by
    bool ringsHoldOnlySilence = false; // a sleep has written silence over both whole rings
    bool startingUp = true; // the times glide in from nothing and the write path fades in, as in a new stream
};
