/*
 * Checks how the mix base class blends a wet and a dry path, using a tiny effect that doubles its
 * input so that expected levels follow from simple arithmetic. The tests prepare the effect,
 * change its mix or power, then push samples through, because the level ramp advances as samples
 * are processed. Whole blocks and single samples are two routes through the same ramp, and one
 * test holds them to the same output. The last test covers a separate smoother that keeps one
 * state per channel and has its own rise and fall speeds.
 */
#include "DspTestSignals.h"

#include <ExponentialRateSmoother.h>
#include <gtest/gtest.h>
#include <zavida_core/zavida_core.h>

namespace mixable_effect_base_tests
{
using namespace DspTestSignals;

namespace
{
    /** Doubles its input on the wet path; counts what the base calls. */
    struct Doubler : zavida::MixableEffectBase
    {
        void initialize (const juce::dsp::ProcessSpec&) override {}
        void processBuffer (juce::AudioBuffer<float>& buffer) override
        {
            ++wetCalls;
            buffer.applyGain (2.0f);
        }
        void processBufferDry (juce::AudioBuffer<float>&) override { ++dryCalls; }
        // Has to double just as processBuffer does, since the block and sample routes are compared
        // with each other below.
        float processSample (float sample, int) override { return 2.0f * sample; }

        void setFullyDryCallback (std::function<void()> callback) { onFullyDry = std::move (callback); }

        int wetCalls = 0;
        int dryCalls = 0;
    };

    // Feeds silence one sample at a time and counts the calls until the ramp ends. Returns 0 when
    // nothing is ramping; a ramp that never ended would keep it looping.
    int samplesUntilSettled (Doubler& block, int channel = 0)
    {
        int count = 0;

        while (block.isRamping())
        {
            block.process (0.0f, channel);
            ++count;
        }

        return count;
    }
}

TEST (MixableEffectBase, FullyWetRunsOnlyTheWetPath)
{
    Doubler block;
    block.prepare (spec (48000.0, 64));
    auto buffer = constant (0.25f, 64);
    block.process (buffer);

    EXPECT_EQ (block.wetCalls, 1);
    EXPECT_EQ (block.dryCalls, 0);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 63), 0.5f);
}

TEST (MixableEffectBase, SwitchedOffFadesToDryThenSkipsTheWetPathAndReportsOnce)
{
    Doubler block;
    block.prepare (spec (48000.0, 480));
    int fullyDryCalls = 0;
    block.setFullyDryCallback ([&] { ++fullyDryCalls; });
    block.setIsPowered (false);

    // 1680 samples are the 35 ms fade at 48 kHz, cut into blocks of 480, 480, 480 and 240. The
    // fade ends with the last sample, so the callback is still to come with the next block.
    auto fade = constant (0.25f, 1680);
    inBlocks (fade, 480, [&] (auto& b) { block.process (b); });
    EXPECT_GT (fade.getSample (0, 0), 0.25f);   // still mostly wet at the start of the fade
    EXPECT_EQ (fullyDryCalls, 0);

    const auto wetCallsBefore = block.wetCalls;
    auto dry = constant (0.25f, 480);
    block.process (dry);
    block.process (dry);

    EXPECT_EQ (block.wetCalls, wetCallsBefore);
    EXPECT_FLOAT_EQ (dry.getSample (0, 100), 0.25f);
    EXPECT_EQ (fullyDryCalls, 1);

    block.setIsPowered (true);
    auto back = constant (0.25f, 1680);
    block.process (back);
    EXPECT_FLOAT_EQ (back.getSample (1, 1679), 0.5f);
}

TEST (MixableEffectBase, HalfMixScalesWetAndDryByHalf)
{
    Doubler block;
    block.prepare (spec (48000.0, 2048));
    block.setMix (50.0);
    auto buffer = constant (0.2f, 2048);
    block.process (buffer);

    EXPECT_NEAR (juce::Decibels::decibelsToGain (block.getCurrentWetDb()), 0.5f, 1e-5f);
    // 2048 samples outlast the 1680-sample ramp, so the last one shows the settled mix: 0.2
    // doubles to 0.4, and half of each path gives 0.2 + 0.1 = 0.3.
    EXPECT_NEAR (buffer.getSample (0, 2047), 0.5f * 0.4f + 0.5f * 0.2f, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, 2047), 0.3f, 1e-6f);
}

TEST (MixableEffectBase, RampTakesThirtyFiveMillisecondsInSteps)
{
    // 35 ms is 1543.5 samples at 44.1 kHz, taken as 1543, and exactly 1680 at 48 kHz.
    for (const auto& [rate, steps] : { std::pair { 44100.0, 1543 }, std::pair { 48000.0, 1680 } })
    {
        Doubler block;
        block.prepare (spec (rate, 64));
        block.setMix (0.0);
        EXPECT_EQ (samplesUntilSettled (block), steps) << rate;
        EXPECT_FLOAT_EQ (block.getCurrentWetDb(), -100.0f);
    }
}

TEST (MixableEffectBase, SwitchingBackWithinARampReversesWithoutAJump)
{
    Doubler block;
    block.prepare (spec (48000.0, 64));
    block.setIsPowered (false);

    for (int i = 0; i < 500; ++i)
        block.process (0.0f, 0);

    const auto reached = block.getCurrentWetDb();
    ASSERT_LT (reached, 0.0f);
    ASSERT_GT (reached, -100.0f);

    block.setIsPowered (true);
    block.process (0.0f, 0);
    // One even step of a full 100 dB ramp, about 0.06 dB, is the tolerance, so a leap to either
    // end would fail.
    const auto oneStep = 100.0f / 1680.0f;
    EXPECT_NEAR (block.getCurrentWetDb(), reached + (0.0f - reached) / 1680.0f, oneStep);
    EXPECT_GT (block.getCurrentWetDb(), reached);
}

TEST (MixableEffectBase, BlockAndSampleProcessingAgreeDuringARamp)
{
    Doubler byBlock, bySample;

    for (auto* block : { &byBlock, &bySample })
    {
        block->prepare (spec (48000.0, 4096, 1));
        block->setMix (30.0);
    }

    auto blockOutput = noise (3000, 1);
    // Copied before processing, which overwrites blockOutput in place.
    auto sampleOutput = blockOutput;
    byBlock.process (blockOutput);

    for (int i = 0; i < sampleOutput.getNumSamples(); ++i)
        sampleOutput.setSample (0, i, bySample.process (sampleOutput.getSample (0, i), 0));

    for (int i = 0; i < 3000; ++i)
        ASSERT_NEAR (blockOutput.getSample (0, i), sampleOutput.getSample (0, i), 1e-6f) << i;
}

TEST (ExponentialRateSmoother, ZeroTimeFollowsAtOnceAndOtherTimesUseTheirCoefficient)
{
    ExponentialRateSmoother smoother;
    smoother.riseMs = 0.0f;
    smoother.fallMs = 250.0f;
    smoother.init (spec (48000.0, 64));

    EXPECT_EQ (smoother.riseCoeff, 1.0f);
    // 250 ms at 48 kHz is a time constant of 12000 samples.
    EXPECT_FLOAT_EQ (smoother.fallCoeff, 1.0f - std::exp (-1.0f / 12000.0f));
    EXPECT_EQ (smoother.advance (1, 0.7f), 0.7f);
    // 0.2 lies below the held 0.7, so the fall coefficient applies and the value moves by a tiny
    // part of the -0.5 gap.
    EXPECT_FLOAT_EQ (smoother.advance (1, 0.2f), 0.7f + (0.2f - 0.7f) * smoother.fallCoeff);
    EXPECT_EQ (smoother.state[0], 0.0f);

    for (int i = 0; i < 48000 * 20; ++i)
        smoother.advance (0, 250.0f);

    EXPECT_EQ (smoother.state[0], 250.0f); // lands on its target rather than stalling below it
}
} // namespace mixable_effect_base_tests
