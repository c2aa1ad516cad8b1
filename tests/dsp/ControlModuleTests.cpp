/*
 * Checks the control chain and the safety limiter by running generated signals through them in
 * place, then comparing output, meters and gain reduction with known values. Each ControlModule
 * test builds its own fixture, so no state passes from one to the next. Switching off takes two
 * steps in a fixed order, the moduleOn flag and then setIsPowered, and a stretch of signal follows
 * it before samples are compared exactly. The limiter tests drive SafetyLimiter on its own; the
 * allocation test runs it behind the module.
 */
#include "../AllocationCounter.h"
#include "DspTestSignals.h"

#include <ControlModule.h>
#include <SafetyLimiter.h>
#include <gtest/gtest.h>

namespace control_module_tests
{
using namespace DspTestSignals;

namespace
{
    /** A Control module set up as the parameter defaults leave it, gains at unity. */
    struct ControlFixture
    {
        explicit ControlFixture (double sampleRate = 48000.0, int maximumBlock = 512, int channels = 2)
        {
            module.inputGain.processor.setGainLinear (1.0f);
            module.outputGain.processor.setGainLinear (1.0f);
            module.distortion.outputGain.processor.setGainLinear (1.0f);
            module.lowCut.frequency = 20.0;
            module.highCut.frequency = 20000.0;
            module.distortion.driveGain = 31.6227766;
            module.distortion.setToneSplitFrequency (4898.98f);
            module.prepare (spec (sampleRate, maximumBlock, channels));
            module.distortion.setMix (25.0);
            setChop (75.0f);
        }

        // Derives both thresholds from one percentage. The limiter sits 10 dB above the compressor
        // but is capped at 0 dB: 75 % gives -27 and -17, 100 % gives -36 and -26, and 20 % gives
        // -7.2 and 0, because 2.8 is cut back.
        void setChop (float percent)
        {
            const auto threshold = -36.0f * percent / 100.0f;
            const auto limit = juce::jmin (0.0f, threshold + 10.0f);
            module.chopCompressor.setThreshold (threshold);
            module.chopLimiter.setThreshold (limit);
        }

        void run (juce::AudioBuffer<float>& buffer, int blockSize = 512)
        {
            // Works in place. The callers keep blockSize within the maximumBlock their fixture was
            // prepared with.
            inBlocks (buffer, blockSize, [&] (auto& b) { module.process (b); });
        }

        ControlModule module;
    };
}

TEST (ControlModule, SwitchedOffPassesTheInputAndMetersItUntrimmed)
{
    ControlFixture control;
    control.module.inputGain.processor.setGainLinear (4.0f);
    // The flag has to change first: setIsPowered ignores a value that differs from moduleOn.
    control.module.moduleOn = false;
    control.module.setIsPowered (false);

    // 1680 samples are 35 ms at 48 kHz. They carry the module past the switch-over, so that the
    // comparison below can ask for exact equality.
    auto fade = noise (1680);
    control.run (fade);

    auto buffer = sine (440.0, 48000.0, 4800, 0.3f);
    const auto input = buffer;
    control.run (buffer, 480);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << c << ":" << i;

    // The meter holds the peak of the last block alone, samples 4320 to 4799. With the input gain
    // of 4 applied it would read about 1.2 instead of 0.3.
    EXPECT_NEAR (control.module.levelLeft.load(), input.getMagnitude (0, 4320, 480), 1e-6f);
}

TEST (ControlModule, FollowsItsSwitchOnlyWhenTheFlagMatches)
{
    ControlFixture control;
    control.module.setIsPowered (false); // differs from moduleOn: ignored
    EXPECT_TRUE (control.module.getIsPowered());

    control.module.moduleOn = false;
    control.module.setIsPowered (false);
    EXPECT_FALSE (control.module.getIsPowered());
    // The chop limiter goes off with the module, while the output gain and the sidechain filter
    // stay powered.
    EXPECT_FALSE (control.module.chopLimiter.getIsPowered());
    EXPECT_TRUE (control.module.outputGain.getIsPowered());
    EXPECT_TRUE (control.module.sidechainFilter.getIsPowered());
}

TEST (ControlModule, ChopAtZeroLeavesQuietSignalsAlone)
{
    ControlFixture control;
    control.setChop (0.0f);
    EXPECT_EQ (control.module.chopCompressor.getThreshold(), 0.0f);
    EXPECT_EQ (control.module.chopLimiter.getThreshold(), 0.0f);

    // The peak is 3.5 dB below full scale and both thresholds are at 0 dB, so the reduction must
    // be exactly zero. The two stages are called directly, which keeps the gains, filters and
    // distortion of the full chain from changing the level they see.
    auto buffer = sine (1000.0, 48000.0, 24000, juce::Decibels::decibelsToGain (-3.5f));
    control.module.chopCompressor.process (buffer);
    control.module.chopLimiter.process (buffer);
    EXPECT_EQ (control.module.getGainReductionDb(), 0.0f);
}

TEST (ControlModule, ChopsLoudSignalsAndReportsTheReduction)
{
    ControlFixture control;
    control.setChop (100.0f);
    auto buffer = sine (1000.0, 48000.0, 24000, 0.9f);
    control.run (buffer);

    // Reduction is reported as negative dB. The sine peaks near -0.9 dB, some 35 dB above the
    // compressor's threshold of -36 dB.
    EXPECT_LT (control.module.getGainReductionDb(), -10.0f);
    EXPECT_EQ (control.module.getGainReductionDb(),
               control.module.chopCompressor.getGainReductionDb() + control.module.chopLimiter.getGainReductionDb());
    EXPECT_TRUE (allFinite (buffer));
}

TEST (ControlModule, MonoBufferMetersTheSameOnBothSides)
{
    ControlFixture control (48000.0, 256, 1);
    // A 300 Hz period is 160 samples long, so this single block holds more than one period and is
    // sure to contain the peak.
    auto buffer = sine (300.0, 48000.0, 256, 0.4f, 1);
    control.run (buffer, 256);

    EXPECT_GT (control.module.levelLeft.load(), 0.3f);
    EXPECT_EQ (control.module.levelLeft.load(), control.module.levelRight.load());
}

TEST (ControlModule, ProcessingAllocatesNothingAfterPreparation)
{
    ControlFixture control (48000.0, 512);
    SafetyLimiter limiter;
    limiter.prepare (spec (48000.0, 512));
    auto buffer = noise (512);

    // One block goes through both processors before counting starts. The new mix and the
    // switch-offs are then left pending, so that the counted blocks have to work through those
    // changes.
    control.module.process (buffer);
    limiter.process (buffer);
    control.module.distortion.setMix (60.0);
    control.module.moduleOn = false;
    control.module.setIsPowered (false);
    limiter.setIsPowered (false);

    const ScopedAllocationCounter allocations;

    // Odd sizes and a single sample stand between full blocks. Together they make 1917 samples,
    // about 40 ms.
    for (auto size : { 512, 1, 17, 64, 511, 300, 512 })
    {
        // Refers to the first samples of buffer instead of owning any, so the test itself adds no
        // allocation to the count.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, size);
        control.module.process (block);
        limiter.process (block);
    }

    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST (ControlModule, RecoversWithinASecondOfNonFiniteInput)
{
    ControlFixture control;
    auto poisoned = noise (512);
    poisoned.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 7, -std::numeric_limits<float>::infinity());
    control.run (poisoned);

    // All of this second must be finite, from its first sample on: nothing non-finite may stay
    // behind in a filter or an envelope. The check on the last 1000 samples rules out a module
    // that recovers by falling silent.
    auto clean = noise (48000);
    control.run (clean);
    EXPECT_TRUE (allFinite (clean));
    EXPECT_GT (clean.getMagnitude (0, 47000, 1000), 0.0f);
}

TEST (ControlModule, RunsAtExtremeSampleRatesAndTinyLevels)
{
    const juce::ScopedNoDenormals noDenormals;

    for (auto rate : { 8000.0, 22050.0, 384000.0 })
    {
        ControlFixture control (rate, 256);
        // At 8 and 22.05 kHz both this cutoff and the 12 kHz split lie above half the sample rate.
        // The frequency is set after prepare, hence the explicit updateFilters below.
        control.module.highCut.frequency = 20000.0;
        control.module.distortion.setToneSplitFrequency (12000.0f);
        control.module.highCut.updateFilters();

        auto loud = noise (static_cast<int> (rate / 2));
        control.run (loud, 256);
        EXPECT_TRUE (allFinite (loud)) << rate;
        // Measures the second half only, a quarter of a second in, so that the start-up does not
        // count.
        EXPECT_LT (loud.getMagnitude (0, loud.getNumSamples() / 2, loud.getNumSamples() / 2), 8.0f) << rate;

        // 1e-30 is still a normal float, but products of two such values fall below the smallest
        // one, about 1.2e-38.
        auto tiny = noise (4096, 2, 3, 1.0e-30f);
        control.run (tiny, 256);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < tiny.getNumSamples(); ++i)
                ASSERT_EQ (std::fpclassify (tiny.getSample (c, i)) == FP_SUBNORMAL, false) << rate;
    }
}

TEST (SafetyLimiter, HoldsFullScaleAndRecoversOverAQuarterSecond)
{
    SafetyLimiter limiter;
    limiter.prepare (spec (48000.0, 48000));

    juce::AudioBuffer<float> buffer (2, 12001);
    buffer.clear();
    // One sample at twice full scale sets the divisor to 2, so it leaves as 1.0. The 0.5 samples
    // after it are still divided: the last one comes out near 0.5 / 1.368 = 0.366.
    buffer.setSample (0, 0, 2.0f);

    for (int i = 1; i <= 12000; ++i)
        buffer.setSample (0, i, 0.5f);

    limiter.process (buffer);

    EXPECT_EQ (buffer.getSample (0, 0), 1.0f);
    // the divisor falls from 2 towards 1 with a 250 ms time constant: 1 + e^-1 after 12000 samples
    EXPECT_NEAR (buffer.getSample (0, 12000), 0.5f / (1.0f + std::exp (-1.0f)), 1e-3f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 12001), 0.0f);
}

TEST (SafetyLimiter, LimitsEachChannelOnItsOwn)
{
    SafetyLimiter limiter;
    limiter.prepare (spec (48000.0, 64));
    auto buffer = constant (0.5f, 64);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 1.5f, 64);
    limiter.process (buffer);

    EXPECT_EQ (buffer.getSample (0, 63), 1.0f);
    // A divisor shared by both channels would have pulled this down to 0.5 / 1.5 = 0.333.
    EXPECT_EQ (buffer.getSample (1, 63), 0.5f);

    auto quiet = noise (4800, 2, 11, 0.99f);
    const auto input = quiet;
    // A new limiter, because the first one is still releasing from the 1.5 on its left channel.
    SafetyLimiter fresh;
    fresh.prepare (spec (48000.0, 4800));
    fresh.process (quiet);

    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (quiet.getSample (1, i), input.getSample (1, i));
}

TEST (SafetyLimiter, SwitchedOffPassesEverythingAndNonFiniteSamplesAreSilenced)
{
    SafetyLimiter limiter;
    limiter.prepare (spec (48000.0, 1680));

    auto poisoned = constant (0.5f, 8);
    poisoned.setSample (0, 2, std::numeric_limits<float>::infinity());
    poisoned.setSample (1, 4, std::numeric_limits<float>::quiet_NaN());
    limiter.process (poisoned);
    EXPECT_TRUE (allFinite (poisoned));
    // The sample right after the infinity. Had the infinity entered the divisor, this one would
    // have been divided down to zero.
    EXPECT_EQ (poisoned.getSample (0, 3), 0.5f);

    limiter.setIsPowered (false);
    // 35 ms for the switch-off to take effect; a limiter still at work would hold the samples
    // below at 1.0.
    auto fade = constant (3.0f, 1680);
    limiter.process (fade);
    auto loud = constant (3.0f, 100);
    limiter.process (loud);
    EXPECT_EQ (loud.getSample (0, 50), 3.0f);
}
} // namespace control_module_tests
