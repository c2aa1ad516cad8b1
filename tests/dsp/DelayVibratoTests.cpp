/*
 * Tests the synced delay, the vibrato, the stereo tools and the delay lines and phase stepping
 * beneath them. The upper layers are fed signals whose output reveals the delay: an impulse gives
 * echo positions, and a ramp gives the delay at each sample. The lower layers are held to
 * bit-exact agreement with a plain reference, either a loop that steps one sample at a time or the
 * framework's own delay line. Parameter changes need processing time to take effect, so several
 * tests run silence or noise through before they measure.
 */
#include "../AllocationCounter.h"
#include "DspTestSignals.h"

#include <Delay.h>
#include <StereoSpreader.h>
#include <StereoToMono.h>
#include <VibratoSplitter.h>
#include <WrappedPhaseSteps.h>
#include <gtest/gtest.h>

namespace delay_vibrato_tests
{
using namespace DspTestSignals;

namespace
{
    // Searches from up to but not including to. The first of equal peaks wins, so a silent or
    // empty range returns from.
    int peakIndex (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
    {
        int best = from;

        for (int i = from; i < to; ++i)
            if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
                best = i;

        return best;
    }
}

TEST (SyncedDelay, NoteValuesFollowTheTempo)
{
    // A quarter lasts 60000 / bpm ms, 500 at 120. A dotted note is one and a half times as long
    // and a triplet two thirds: a dotted sixteenth is 125 * 1.5 = 187.5. Index 18 has no note
    // value and yields -1.
    const struct { int note; float bpm, ms; } cases[] {
        { SyncedDelay::eighth, 120.0f, 250.0f },
        { SyncedDelay::dottedSixteenth, 120.0f, 187.5f },
        { SyncedDelay::quarter, 120.0f, 500.0f },
        { SyncedDelay::dottedEighth, 120.0f, 375.0f },
        { SyncedDelay::thirtySecondTriplet, 120.0f, 500.0f / 8.0f * 2.0f / 3.0f },
        { SyncedDelay::halfTriplet, 90.0f, 60000.0f / 90.0f * 4.0f / 3.0f },
        { SyncedDelay::fourWholes, 60.0f, 16000.0f },
        { 18, 120.0f, -1.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (SyncedDelay::noteLengthMs (c.note, c.bpm), c.ms) << c.note << " at " << c.bpm;
}

TEST (SyncedDelay, LinesGrowOnlyWhenASlowTempoNeedsIt)
{
    SyncedDelay delay;
    delay.prepare (spec (48000.0, 512));
    // Four seconds at 48 kHz. A quarter at the default 120 bpm needs just 24000 samples, so
    // setting it leaves the line as it is.
    EXPECT_EQ (delay.getMaximumDelaySamples (SyncedDelay::left), 192000);

    delay.setSyncTime (SyncedDelay::quarter, SyncedDelay::left);
    EXPECT_EQ (delay.getMaximumDelaySamples (SyncedDelay::left), 192000);

    // At 10 bpm a quarter lasts 6 s, 288000 samples, and the left line has to grow. The sixteenth
    // on the right needs 1.5 s, 72000 samples, and still fits.
    delay.setBpm (10.0f);
    delay.setSyncTime (SyncedDelay::quarter, SyncedDelay::left);
    delay.setSyncTime (SyncedDelay::sixteenth, SyncedDelay::right);
    EXPECT_EQ (delay.getMaximumDelaySamples (SyncedDelay::left), 288000);
    EXPECT_GE (delay.delayLeft.getMaximumDelayInSamples(), 288000);
    EXPECT_EQ (delay.getMaximumDelaySamples (SyncedDelay::right), 192000);

    delay.setSyncTime (18, SyncedDelay::right);
    EXPECT_EQ (delay.getSyncTime (SyncedDelay::right), 18);
    // The index is stored, but it has no length, so the time stays that of the sixteenth set
    // before: 6000 / 4 = 1500 ms.
    EXPECT_FLOAT_EQ (delay.getSyncedTimeMs (SyncedDelay::right), 1500.0f);
}

TEST (SyncedDelay, UnusableTempiKeepTheDelayBounded)
{
    SyncedDelay delay;
    delay.prepare (spec (48000.0, 512));

    for (auto bad : { 0.0f, -40.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        delay.setBpm (bad);
        // A NaN passes through ordinary comparisons as false, so it needs the same check as zero,
        // a negative tempo and infinity. Each of them has to read back as 120.
        EXPECT_FLOAT_EQ (delay.getBpm(), 120.0f) << bad;
    }

    // Finite positive tempi outside the range are different: they are clamped to the nearest
    // limit, not replaced by 120.
    delay.setBpm (5000.0f);
    EXPECT_FLOAT_EQ (delay.getBpm(), SyncedDelay::maximumBpm);
    delay.setBpm (0.01f);
    EXPECT_FLOAT_EQ (delay.getBpm(), SyncedDelay::minimumBpm);

    // Sixteen beats at the slowest tempo would ask for more than the longest line, so the length
    // stops at longestLineSeconds.
    delay.setSyncTime (SyncedDelay::fourWholes, SyncedDelay::left);
    EXPECT_EQ (delay.getMaximumDelaySamples (SyncedDelay::left), static_cast<int> (SyncedDelay::longestLineSeconds * 48000.0));
}

TEST (SyncedDelay, PingPongReturnsLeftThenRight)
{
    SyncedDelay delay;
    delay.prepare (spec (48000.0, 512));
    delay.setSyncTime (SyncedDelay::eighth, SyncedDelay::left);
    delay.setSyncTime (SyncedDelay::dottedSixteenth, SyncedDelay::right);
    delay.setFeedback (0.5f);
    delay.changeRouting (2);

    // Four seconds of silence let the new times and the routing change take effect. The assertion
    // below stops the test if the routing has not switched, since the echo positions would then
    // mean nothing.
    auto settle = constant (0.0f, 48000 * 4);
    inBlocks (settle, 512, [&] (auto& b) { delay.process (b); });
    ASSERT_EQ (delay.getRouting(), 2);

    juce::AudioBuffer<float> impulse (2, 48000);
    impulse.clear();
    // The impulse enters on the left alone, so whatever appears on the right has come by way of
    // the left line.
    impulse.setSample (0, 0, 0.5f);
    inBlocks (impulse, 512, [&] (auto& b) { delay.process (b); });

    // An eighth is 250 ms, 12000 samples. The search starts at sample 0, so a dry impulse louder
    // than the echo would be found there instead.
    EXPECT_NEAR (peakIndex (impulse, 0, 0, 20000), 12000, 1);
    // The right echo follows the left one by a dotted sixteenth, 9000 samples, and so lands at
    // 21000. Nothing may appear on the right before 20000.
    EXPECT_NEAR (peakIndex (impulse, 1, 0, 30000), 12000 + 9000, 1);
    EXPECT_LT (impulse.getMagnitude (1, 0, 20000), 1.0e-4f);
}

TEST (SyncedDelay, FullFeedbackStaysBoundedForAMinute)
{
    SyncedDelay delay;
    delay.prepare (spec (48000.0, 512));
    delay.setSyncTime (SyncedDelay::eighth, SyncedDelay::left);
    delay.setSyncTime (SyncedDelay::eighth, SyncedDelay::right);
    delay.setFeedback (1.0f);

    auto peak = 0.0f;
    auto block = noise (512, 2, 5, 1.0f);

    // 5625 blocks of 512 samples make exactly one minute.
    for (int i = 0; i < 60 * 48000 / 512; ++i)
    {
        // Processing overwrites its buffer. The copy keeps the input at full level in each round;
        // otherwise the output would be fed back in as the next input.
        auto copy = block;
        delay.process (copy);
        peak = juce::jmax (peak, copy.getMagnitude (0, 512), copy.getMagnitude (1, 0, 512));
        ASSERT_TRUE (allFinite (copy));
    }

    // With full feedback and full-scale noise a plain feedback loop would keep building up. The
    // lower bound makes sure the delay is not simply silent.
    EXPECT_LT (peak, 1.0f);
    EXPECT_GT (peak, 0.1f);
}

TEST (SyncedDelay, AllocatesNothingWhileProcessing)
{
    SyncedDelay delay;
    VibratoSplitter vibrato;
    delay.prepare (spec (48000.0, 512));
    vibrato.prepare (spec (48000.0, 512));
    delay.setSyncTime (SyncedDelay::quarter, SyncedDelay::left);
    auto buffer = noise (512);

    const ScopedAllocationCounter allocations;

    for (int i = 0; i < 20; ++i)
    {
        // Setting a time counts as processing here: an eighth needs 12000 samples, which the
        // prepared line already holds, so no growth and no allocation may follow.
        delay.setSyncTime (SyncedDelay::eighth, SyncedDelay::right);
        delay.process (buffer);
        vibrato.process (buffer);
    }

    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST (VibratoSplitter, SweepsZeroToSevenMillisecondsAtHalfAHertz)
{
    VibratoSplitter vibrato;
    vibrato.prepare (spec (44100.0, 441, 2));
    // 7 ms at 44.1 kHz are 308.7 samples, and the line is rounded up to 309 so that the deepest
    // point of the sweep still fits.
    EXPECT_FLOAT_EQ (vibrato.maxDepthSamples, 308.7f);
    EXPECT_EQ (vibrato.modulatedDelay.getMaximumDelayInSamples(), 309);

    // Each sample holds its own index, so an output of n - d at position n means a delay of d
    // samples.
    juce::AudioBuffer<float> ramp (2, 44100);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 44100; ++i)
            ramp.setSample (c, i, static_cast<float> (i));

    inBlocks (ramp, 441, [&] (auto& b) { vibrato.process (b); });

    // The output of a ramp tells the delay: channel 1 starts at the top of its sweep, channel 2
    // in the middle. The all-pass interpolation lags a fifth of a sample where the sweep is fastest.
    for (int n : { 2000, 11025, 22050, 33075, 44000 })
        for (int c = 0; c < 2; ++c)
        {
            const auto start = c == 0 ? juce::MathConstants<double>::halfPi : 0.0;
            // The sweep moves by half a cycle a second. At n = 22050 it has gone a quarter: the
            // first channel has come from the top to the middle, 154.35 samples, and the second
            // from the middle to the top, 308.7. The positions begin at 2000, well past the
            // longest delay, so no read reaches back before the ramp.
            const auto expected = (0.5 * std::sin (start + juce::MathConstants<double>::twoPi * 0.5 * (n - 1) / 44100.0) + 0.5) * 308.7;
            EXPECT_NEAR (n - ramp.getSample (c, n), expected, 0.3) << c << " at " << n;
        }
}

TEST (VibratoSplitter, FollowsTheSongPositionAndCrossfadesAJumpOverSound)
{
    constexpr double rate = 48000.0;
    const auto sine = [] (int n) { return 0.5f * std::sin (static_cast<float> (juce::MathConstants<double>::twoPi * 200.0 * n / rate)); };

    /** The vibrato after playing a sine for a while, from a song position. */
    struct Case
    {
        // Counted in samples; run moves it on by 480 with each block.
        juce::int64 songStart;
        bool jumpsAtHalfTime; // to a far-off position, in the middle of the sine
    };

    // Plays 100 blocks and returns the left channel, with the largest step between neighbouring
    // samples in largestStep. Each call has its own vibrato, so the runs share nothing.
    const auto run = [&] (Case c, float& largestStep)
    {
        VibratoSplitter vibrato;
        vibrato.prepare (spec (rate, 480, 2));
        juce::AudioBuffer<float> block (2, 480);
        std::vector<float> left;
        auto song = c.songStart;

        for (int b = 0; b < 100; ++b)
        {
            // The first block is also announced as a jump, because no earlier position leads up to
            // it.
            const auto jumped = b == 0 || (c.jumpsAtHalfTime && b == 50);

            if (c.jumpsAtHalfTime && b == 50)
                song += 31000;

            // The position belongs to the first sample of the block that follows, so it is passed
            // on before process, and song moves on only afterwards.
            vibrato.followSong (song, jumped);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 480; ++i)
                    block.setSample (ch, i, sine (b * 480 + i));

            vibrato.process (block);
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + 480);
            song += 480;
        }

        largestStep = 0.0f;

        // Skips the first 1000 samples, where the delay line is still filling and the sine's entry
        // could be the largest step.
        for (size_t i = 1000; i < left.size(); ++i)
            largestStep = juce::jmax (largestStep, std::abs (left[i] - left[i - 1]));

        return left;
    };

    float steadyStep = 0.0f, jumpStep = 0.0f, laterStep = 0.0f;
    const auto steady = run ({ 0, false }, steadyStep);
    const auto jumping = run ({ 0, true }, jumpStep);
    // Begins where the jumping run will be: at block 50 that run goes from 24000 to 55000, and
    // this one has reached 31000 + 24000 = 55000 as well. From there on both follow the same song
    // positions.
    const auto startedThere = run ({ 31000, false }, laterStep);

    // a sine's own steps, at most a little more for the sweep's pitch change; a jump of
    // the sweep without a crossfade would step by up to the whole amplitude
    EXPECT_LT (jumpStep, 1.1f * steadyStep);

    // the sweep follows the song: after the crossfade the jumped run sounds as one that
    // was at that song position all along, to the last bit
    for (size_t i = 50 * 480 + 960 + 400; i < steady.size(); ++i)
        ASSERT_EQ (jumping[i], startedThere[i]) << "sample " << i;

    // at song position 0 the sweep starts as the free-running one does; the two part only
    // by the free one's rounding, which sums to 0.027 rad a minute (its rate is 0.007 %
    // fast), so over the first tenth of a second they agree to far below anything heard
    VibratoSplitter free;
    // Gets no followSong call at all, so its sweep runs on by itself from the state prepare
    // leaves.
    free.prepare (spec (rate, 480, 2));
    juce::AudioBuffer<float> block (2, 480);
    auto largest = 0.0f;

    for (int b = 0; b < 10; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 480; ++i)
                block.setSample (ch, i, sine (b * 480 + i));

        free.process (block);

        // The ten blocks repeat the input of the steady run, so their samples line up with the
        // first 4800 of it.
        for (int i = 0; i < 480; ++i)
            largest = juce::jmax (largest, std::abs (block.getSample (0, i) - steady[static_cast<size_t> (b * 480 + i)]));
    }

    EXPECT_LT (largest, 1.0e-4f);
}

TEST (WrappedPhaseSteps, LandsToTheBitWhereSteppingOneSampleAtATimeLands)
{
    // The reference loop. Each addition rounds to float, and the wrap takes off one turn only when
    // the phase is above 2 pi, not when it equals it. Multiplying the increment by the step count
    // would round differently, so advance has to reproduce this rounding.
    const auto stepOneAtATime = [] (float phase, float increment, std::uint64_t steps)
    {
        for (std::uint64_t j = 0; j < steps; ++j)
        {
            phase += increment;

            if (phase > juce::MathConstants<float>::twoPi)
                phase -= juce::MathConstants<float>::twoPi;
        }

        return phase;
    };

    // the vibrato's rates at the usual sample rates, increments whose sums fall half-way
    // between grid points, ones too small to move the phase, a phase above the wrap and
    // a phase of zero
    const struct { float phase, increment; std::uint64_t steps; } cases[] {
        { 0.0f, static_cast<float> (juce::MathConstants<double>::twoPi * 0.5 / 48000.0), 2'000'000 },
        { 1.0f, static_cast<float> (juce::MathConstants<double>::twoPi * 0.5 / 44100.0), 700'000 },
        { 6.0f, static_cast<float> (juce::MathConstants<double>::twoPi * 3.7 / 96000.0), 1'000'000 },
        { 4.0f, std::ldexp (3.0f, -22), 100'000 },   // 1.5 spacings of [4, 8): every sum a tie
        { 4.0f, std::ldexp (1.0f, -22), 100'000 },   // exactly half a spacing
        { 4.0f, std::ldexp (1.0f, -30), 100'000 },   // rounds back to the phase every time
        { 7.0f, 0.001f, 10'000 },
        { 1.0e-6f, 0.25f, 10'000 },
    };

    // Each case is run as single steps, in runs of two sizes and in one go. Each call continues
    // from the last result, so where the phase lands must not depend on how the steps are divided.
    for (const auto& c : cases)
        for (const auto split : { std::uint64_t { 1 }, std::uint64_t { 128 }, std::uint64_t { 4096 }, c.steps })
        {
            auto stepped = c.phase, advanced = c.phase;

            for (std::uint64_t done = 0; done < c.steps; done += split)
            {
                // The last run may be shorter: 100000 steps in runs of 4096 make 24 full runs and
                // one of 1696.
                const auto n = std::min (split, c.steps - done);
                stepped = stepOneAtATime (stepped, c.increment, n);
                advanced = WrappedPhaseSteps::advance (advanced, c.increment, n);
            }

            EXPECT_EQ (stepped, advanced) << "phase " << c.phase << ", increment " << c.increment << ", in runs of " << split;
        }

    // A fixed seed, so that a failing trial comes up again on the next run.
    juce::Random random (33);

    for (int trial = 0; trial < 2000; ++trial)
    {
        // Reaches up to 6.3, just above 2 pi, so a few trials start beyond the wrap. The
        // increments run from 2^-24 to just under 0.094, and the step count can be zero.
        const auto phase = random.nextFloat() * 6.3f;
        const auto increment = std::ldexp (random.nextFloat() + 0.5f, -(random.nextInt (20) + 4));
        const auto steps = static_cast<std::uint64_t> (random.nextInt (20000));
        EXPECT_EQ (stepOneAtATime (phase, increment, steps), WrappedPhaseSteps::advance (phase, increment, steps))
            << "phase " << phase << ", increment " << increment << ", steps " << steps;
    }
}

TEST (StereoSpreader, AddsTheEchoLeftAndTakesItRight)
{
    StereoSpreader spreader;
    spreader.prepare (spec (48000.0, 480));
    auto passThrough = noise (480);
    const auto input = passThrough;
    // With spreadAmount left at its default, the right channel has to come through unchanged to
    // the bit.
    spreader.process (passThrough);

    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (passThrough.getSample (1, i), input.getSample (1, i));

    spreader.spreadAmount = 0.5f;
    // One second for the new amount to settle before the impulse goes in.
    auto settle = constant (0.0f, 48000);
    inBlocks (settle, 480, [&] (auto& b) { spreader.process (b); });

    juce::AudioBuffer<float> impulse (2, 960);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    inBlocks (impulse, 480, [&] (auto& b) { spreader.process (b); });

    EXPECT_NEAR (impulse.getSample (0, 0), 0.5f, 1e-4f);
    // The echo comes after 360 samples, 7.5 ms, added on the left and subtracted on the right. The
    // two therefore cancel when the channels are summed, leaving just the direct sound.
    EXPECT_NEAR (impulse.getSample (0, 360), 0.5f, 1e-4f);
    EXPECT_NEAR (impulse.getSample (1, 0), 0.5f, 1e-4f);
    EXPECT_NEAR (impulse.getSample (1, 360), -0.5f, 1e-4f);
}

TEST (StereoToMono, WidthDecidesHowMuchOfTheImageStays)
{
    StereoToMono narrow;
    narrow.prepare (spec (48000.0, 64));
    juce::AudioBuffer<float> buffer (2, 64);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.8f, 64);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.2f, 64);
    // No mix is set here, so this tests the default: both sides become the average, (0.8 + 0.2) /
    // 2 = 0.5.
    narrow.process (buffer);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), 0.5f);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 10), 0.5f);

    StereoToMono wide;
    wide.prepare (spec (48000.0, 2048));
    wide.setMix (0.0);
    // Run through first to let the change of mix finish; the block after it has to match exactly.
    auto stereo = noise (2048);
    wide.process (stereo);
    auto after = noise (64, 2, 9);
    const auto input = after;
    wide.process (after);
    EXPECT_EQ (after.getSample (0, 5), input.getSample (0, 5));
    EXPECT_EQ (after.getSample (1, 5), input.getSample (1, 5));

    // A single channel has nothing to be averaged with, so it must pass unchanged even though the
    // processor was prepared for two.
    auto mono = noise (64, 1);
    const auto monoInput = mono;
    narrow.process (mono);
    EXPECT_EQ (mono.getSample (0, 7), monoInput.getSample (0, 7));
}

namespace
{
    // Drives the framework's line and ours in step, with the same samples and delays, and asks for
    // equal output at each read. Interpolation selects the reference and Ours the class compared
    // with it, so the two have to be given as a matching pair.
    template <typename Interpolation, typename Ours>
    void expectSameAsTheFrameworksLine()
    {
        // delays that glide, jump, land on whole samples, cross the 0.618 fraction, and go
        // beyond the ring at both ends; three channels, the ring resized once on the way
        juce::dsp::DelayLine<float, Interpolation> reference;
        Ours ours;

        reference.prepare ({ 48000.0, 512, 3 });
        reference.setMaximumDelayInSamples (300);
        ours.prepare ({ 48000.0, 512, 3 });
        ours.setMaximumDelayInSamples (300);

        juce::Random random (5);
        float glide = 0.0f;

        for (int i = 0; i < 200000; ++i)
        {
            // Resized in mid-stream, so that both must also treat the samples already stored and
            // their positions alike.
            if (i == 120000)
            {
                reference.setMaximumDelayInSamples (700);
                ours.setMaximumDelayInSamples (700);
            }

            glide += 0.0137f;
            // The pattern changes within each 5000 steps: a glide from -5 to 315, whole numbers up
            // to 399, values within 0.0005 of 17.618, then anything up to 750. A negative delay
            // means keep the last one, so the start of the glide tests that path, and values above
            // 300, later 700, ask for more than the ring holds.
            const auto delay = i % 5000 < 1000 ? std::fmod (glide, 320.0f) - 5.0f
                               : i % 5000 < 2000 ? static_cast<float> (random.nextInt (400))
                               : i % 5000 < 3000 ? 17.0f + 0.618f + (random.nextFloat() - 0.5f) * 1.0e-3f
                                                 : random.nextFloat() * 750.0f;

            for (int channel = 0; channel < 3; ++channel)
            {
                // Pushed before the read on both lines, so that a delay of zero returns this very
                // sample.
                const auto sample = random.nextFloat() * 2.0f - 1.0f;
                reference.pushSample (channel, sample);
                ours.pushSample (channel, sample);

                // the vibrato passes the delay with each read; the last channel reads with
                // the one set before, as the synced delay and the spreader do
                const auto expected = reference.popSample (channel, channel == 2 ? -1.0f : delay);
                ASSERT_EQ (ours.popSample (channel, channel == 2 ? -1.0f : delay), expected) << i << " " << channel << " " << delay;
            }
        }

        EXPECT_EQ (ours.getMaximumDelayInSamples(), reference.getMaximumDelayInSamples());
    }
}

TEST (DelayRing, ThiranAndLinearLinesComputeWhatTheFrameworksLinesComputeToTheBit)
{
    expectSameAsTheFrameworksLine<juce::dsp::DelayLineInterpolationTypes::Thiran, ThiranDelay>();
    expectSameAsTheFrameworksLine<juce::dsp::DelayLineInterpolationTypes::Linear, LinearDelay>();
}

TEST (DelayRing, ThiranBlockwiseReadsComputeWhatSampleBySampleReadsCompute)
{
    // blocks of every length from 1 to 97, delays that glide, jump, sit on whole samples and
    // on the 0.618 fraction, and run past the ring's end; sample-by-sample reads set the pace
    ThiranDelay blockwise, reference;

    for (auto* line : { &blockwise, &reference })
    {
        // Both lines are set up alike, so a difference can come only from the way they are read.
        line->prepare ({ 48000.0, 512, 2 });
        line->setMaximumDelayInSamples (300);
    }

    juce::Random random (11);
    std::vector<float> samples (97), delays (97);
    float glide = 0.0f;

    for (int block = 0; block < 4000; ++block)
    {
        // Runs from 1 to 97 and starts over; 97 is also the size of the two vectors, so no block
        // outgrows them.
        const auto length = 1 + block % 97;

        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < length; ++i)
            {
                glide += 0.0137f;
                // Changes the kind of delay every 50 blocks. The filter state thus carries over
                // from one kind to the next, as well as from block to block.
                const auto kind = (block / 50) % 4;
                // The glide wraps at 320 and the random delays reach 399 and 350, all beyond the
                // 300 samples the line is set to. It also advances for each channel, so the two
                // never share a list of delays.
                delays[(size_t) i] = kind == 0 ? std::fmod (glide, 320.0f)
                                   : kind == 1 ? static_cast<float> (random.nextInt (400))
                                   : kind == 2 ? 17.618f + (random.nextFloat() - 0.5f) * 1.0e-3f
                                               : random.nextFloat() * 350.0f;
                samples[(size_t) i] = random.nextFloat() * 2.0f - 1.0f;
            }

            // A copy of the input, since pushAndPop replaces samples with its output. The loop
            // below turns this copy into the expected output in the same way.
            std::vector<float> expected (samples.begin(), samples.begin() + length);

            for (int i = 0; i < length; ++i)
            {
                reference.pushSample (channel, expected[(size_t) i]);
                expected[(size_t) i] = reference.popSample (channel, delays[(size_t) i]);
            }

            // Takes a whole block of one channel before the other gets its turn, so each channel
            // needs its own position and filter state.
            blockwise.pushAndPop (channel, samples.data(), delays.data(), length);

            for (int i = 0; i < length; ++i)
                ASSERT_EQ (samples[(size_t) i], expected[(size_t) i]) << block << " " << channel << " " << i;
        }
    }

    // the line is left as sample-by-sample reads leave it: a read that keeps the delay agrees
    reference.pushSample (0, 0.5f);
    blockwise.pushSample (0, 0.5f);
    // popSample without a delay uses the last one set, so this matches only if pushAndPop has
    // stored its final delay, write position and filter state.
    EXPECT_EQ (blockwise.popSample (0), reference.popSample (0));
    EXPECT_EQ (blockwise.getDelay(), reference.getDelay());
}
} // namespace delay_vibrato_tests
