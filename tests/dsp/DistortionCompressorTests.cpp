/*
 * Checks a distortion and a compressor against curves, levels and times worked out by hand. The
 * distortion is tested from the inside out: the exact curve against its written formula, the block
 * curves against the exact ones, then the whole processor on sines, judged by the peak of the
 * settled tail. The compressor tests build their object with makeCompressor and read back its gain
 * reduction, which is negative while it turns the signal down. Gain state carries over from one
 * process call to the next, so the order of calls within a test matters.
 */
#include "DspTestSignals.h"

#include <Compressor.h>
#include <DazeduvDistortion.h>
#include <gtest/gtest.h>

#include <iostream>

namespace distortion_compressor_tests
{
using namespace DspTestSignals;

namespace
{
    /** The first curve exactly as written on paper, with the exponentials. */
    double paperDriveShape (double x, double a)
    {
        const auto e = 2.718281828459045;
        // The constants multiply to 0.462 * 6.389 = 2.9517, and the quotient of exponentials
        // equals tanh (x / 2), so u stays between -2.9517 and 2.9517. For x above about 709 exp
        // (x) overflows and this form gives NaN, so compare it only at moderate inputs such as the
        // -3 to 4 used below.
        const auto u = 0.462 * (e + 1.0) * (e - 1.0) * (std::exp (x) - 1.0) / (std::exp (x) + 1.0);
        return std::tanh (a * u) / std::tanh (a);
    }

    std::unique_ptr<Compressor> makeCompressor (float threshold, float knee, float ratio, float attackMs, float releaseMs)
    {
        auto compressor = std::make_unique<Compressor>();
        compressor->setThreshold (threshold);
        compressor->setKnee (knee);
        compressor->setRatio (ratio);
        compressor->setAttack (attackMs);
        compressor->setRelease (releaseMs);
        compressor->prepare (spec (48000.0, 480));
        return compressor;
    }

    float settledReduction (Compressor& compressor, float levelDb)
    {
        // One second at 48 kHz is far longer than the 3 ms attack of the compressors measured
        // here, so the gain has come to rest. The sign is turned on return: a reported -8.75 dB
        // reads as a reduction of 8.75.
        auto buffer = constant (juce::Decibels::decibelsToGain (levelDb), 48000);
        inBlocks (buffer, 480, [&] (auto& b) { compressor.process (b); });
        return -compressor.getGainReductionDb();
    }
}

TEST (DazeduvDistortion, ShapesFollowTheirCurves)
{
    for (auto a : { 1.0, 31.6227766, 1000.0 })
        for (auto x : { -3.0, -0.5, -0.01, 0.0, 0.2, 1.0, 4.0 })
            EXPECT_NEAR (DazeduvDistortion::driveShape (x, a), paperDriveShape (x, a), 1e-12) << a << " " << x;

    EXPECT_EQ (DazeduvDistortion::driveShape (0.0, 1.0), 0.0);
    EXPECT_NEAR (DazeduvDistortion::driveShape (50.0, 1.0), std::tanh (2.951743917706) / std::tanh (1.0), 1e-9);
    // Dividing by tanh (a) does not cap the curve at 1: with a drive of 1 the ceiling is 0.9946 /
    // 0.7616 = 1.306.
    EXPECT_NEAR (std::tanh (2.951743917706) / std::tanh (1.0), 1.306, 5e-4);
    // Here u is 2.9517 * tanh (-0.025) = -0.0738; times 1000 that is -73.8, where tanh is fully
    // saturated.
    EXPECT_NEAR (DazeduvDistortion::driveShape (-0.05, 1000.0), -1.0, 1e-9);
    EXPECT_NEAR (DazeduvDistortion::toneShape (1.0), 2.951743917706 * std::tanh (0.25), 1e-9);
    EXPECT_TRUE (std::isfinite (DazeduvDistortion::driveShape (1.0e6, 1000.0)));
}

TEST (DazeduvDistortion, TheBlockCurvesStayWithinAFewTenthsOfAMillionthOfTheExactOnes)
{
    // every sample a host may send, through every drive from 0 to 60 dB
    std::vector<float> inputs;

    for (double x = -8.0; x <= 8.0; x += 0.0001)
        inputs.push_back (static_cast<float> (x));

    for (auto x : { 1.0e-30f, -1.0e-7f, 20.0f, -1000.0f, 1.0e6f })
        inputs.push_back (x);

    double worstDrive = 0.0, worstTone = 0.0;

    for (auto a : { 1.0, 1.9952623, 31.6227766, 50.0, 1000.0 })
    {
        // The block curve overwrites its samples, so each drive starts from a fresh copy and the
        // error is taken against the untouched inputs.
        auto samples = inputs;
        DazeduvDistortion::driveCurve (samples.data(), static_cast<int> (samples.size()), a);

        for (size_t i = 0; i < inputs.size(); ++i)
            worstDrive = std::max (worstDrive, std::abs (samples[i] - DazeduvDistortion::driveShape (inputs[i], a)));
    }

    auto samples = inputs;
    DazeduvDistortion::toneCurve (samples.data(), static_cast<int> (samples.size()));

    for (size_t i = 0; i < inputs.size(); ++i)
        worstTone = std::max (worstTone, std::abs (samples[i] - DazeduvDistortion::toneShape (inputs[i])));

    EXPECT_LT (worstDrive, 4.0e-7);
    EXPECT_LT (worstTone, 4.0e-7);
    std::cout << "block curves: drive within " << worstDrive << ", tone within " << worstTone << " of the exact curves\n";
}

TEST (DazeduvDistortion, DryPathOnlyShiftsPhase)
{
    // Low plus inverted high of a squared first-order crossover is an all-pass; the
    // matched low-pass sections make it droop slightly towards the top.
    for (auto frequency : { 80.0, 600.0, 3000.0, 11000.0 })
    {
        DazeduvDistortion distortion;
        distortion.setToneSplitFrequency (4898.98f);
        distortion.prepare (spec (48000.0, 512));
        distortion.setMix (0.0);
        auto buffer = sine (frequency, 48000.0, 48000);
        inBlocks (buffer, 512, [&] (auto& b) { distortion.process (b); });
        // A sine of amplitude 0.5 must come back at -6.02 dB. At 3 kHz a period has only 16
        // samples, so a phase shift alone can make the sampled peak read 0.17 dB low.
        EXPECT_NEAR (tailPeakDb (buffer, 12000), juce::Decibels::gainToDecibels (0.5f), frequency < 1000.0 ? 0.05f : 0.4f) << frequency;
    }
}

TEST (DazeduvDistortion, WetPathKeepsTheBandBetweenItsCrossovers)
{
    auto run = [] (double frequency)
    {
        DazeduvDistortion distortion;
        distortion.setToneSplitFrequency (2000.0f);
        distortion.driveGain = 1.0;
        distortion.outputGain.processor.setGainLinear (1.0f);
        distortion.prepare (spec (48000.0, 512));
        auto buffer = sine (frequency, 48000.0, 48000, 0.05f);
        inBlocks (buffer, 512, [&] (auto& b) { distortion.process (b); });
        return tailPeakDb (buffer, 12000);
    };

    // 1100 Hz lies between the two crossovers; 60 Hz and 16 kHz lie outside them, and each must
    // come out at least 15 dB weaker.
    const auto middle = run (1100.0);
    EXPECT_GT (middle, run (60.0) + 15.0f);
    EXPECT_GT (middle, run (16000.0) + 15.0f);
}

TEST (Compressor, SettlesAtTheReductionOfItsCurve)
{
    // With a ratio of 8 each dB over the threshold is cut by 1 - 1/8 = 0.875 dB, so 10 dB over
    // gives 8.75. A 6 dB knee spans -23 to -17 dB: at the threshold it gives 0.875 * 3 * 3 / (2 *
    // 6) = 0.65625, and at -17 it meets the straight line at 0.875 * 3 = 2.625.
    const struct { float knee, level, reduction; } cases[] {
        { 6.0f, -10.0f, 8.75f },
        { 6.0f, -20.0f, 0.65625f },
        { 6.0f, -23.5f, 0.0f },
        { 6.0f, -17.0f, 2.625f },
        { 0.0f, -20.0f, 0.0f },
        { 0.0f, -19.0f, 0.875f },
    };

    for (const auto& c : cases)
    {
        auto compressor = makeCompressor (-20.0f, c.knee, 8.0f, 3.0f, 30.0f);
        EXPECT_NEAR (settledReduction (*compressor, c.level), c.reduction, 1e-3f) << "knee " << c.knee << " level " << c.level;
    }
}

TEST (Compressor, AttackAndReleaseMoveTwentyDecibelsInTheirTime)
{
    auto limiterOwner = makeCompressor (-20.0f, 0.0f, 4.0f, 0.0f, 10.0f);
    auto& limiter = *limiterOwner;
    limiter.setLimiterMode (true);

    auto peak = constant (1.0f, 1);
    limiter.process (peak);
    // A full-scale sample is 20 dB over the threshold. The ratio of 4 would take off 15 dB;
    // limiter mode takes off all 20, and an attack of 0 ms does so on the very first sample.
    EXPECT_FLOAT_EQ (limiter.getGainReductionDb(), -20.0f);
    EXPECT_NEAR (peak.getSample (0, 0), 0.1f, 1e-6f);

    auto quiet = constant (0.001f, 240);
    limiter.process (quiet);
    // A release of 10 ms is 480 samples for 20 dB, so 240 samples give back 10. The second call
    // reuses the buffer already turned down, which is still far below the threshold.
    EXPECT_NEAR (limiter.getGainReductionDb(), -10.0f, 1e-3f);
    limiter.process (quiet);
    EXPECT_NEAR (limiter.getGainReductionDb(), 0.0f, 1e-3f);

    auto chopOwner = makeCompressor (-40.0f, 0.0f, 8.0f, 3.0f, 30.0f);
    auto& chop = *chopOwner;
    // 24 dB over the threshold times 0.875 is 21 dB. The 1440 silent samples are one 30 ms
    // release, or 20 dB, which leaves 1 dB.
    EXPECT_NEAR (settledReduction (chop, -16.0f), 21.0f, 1e-3f);
    auto release = constant (0.0f, 1440);
    chop.process (release);
    EXPECT_NEAR (chop.getGainReductionDb(), -1.0f, 1e-2f);
    EXPECT_NEAR (chop.getAttackStep(), 20.0f / 144.0f, 1e-6f);
}

TEST (Compressor, ListensToItsSidechainWhenGivenOne)
{
    auto owner = makeCompressor (-20.0f, 0.0f, 8.0f, 0.0f, 10.0f);
    auto& compressor = *owner;
    juce::AudioBuffer<float> sidechain (2, 64);
    sidechain.clear();
    compressor.setSidechain (&sidechain);

    auto loud = constant (1.0f, 64);
    compressor.process (loud);
    // The main signal is 20 dB over the threshold, yet it must pass unchanged because only the
    // silent sidechain is listened to.
    EXPECT_EQ (compressor.getGainReductionDb(), 0.0f);
    EXPECT_EQ (loud.getSample (1, 63), 1.0f);

    sidechain.setSample (1, 10, 1.0f); // the buffer is no longer marked clear
    compressor.process (loud);
    // The sidechain peak is on channel 1 and the cut is checked on channel 0: one channel's peak
    // turns both down, by 20 * 0.875 = 17.5 dB at that same sample.
    EXPECT_NEAR (loud.getSample (0, 10), juce::Decibels::decibelsToGain (-17.5f), 1e-5f);
}

TEST (Compressor, IgnoresNonFiniteDetectorLevels)
{
    auto owner = makeCompressor (-20.0f, 6.0f, 8.0f, 3.0f, 30.0f);
    auto& compressor = *owner;
    auto poisoned = constant (0.1f, 480);
    poisoned.setSample (0, 5, std::numeric_limits<float>::infinity());
    poisoned.setSample (1, 9, std::numeric_limits<float>::quiet_NaN());
    compressor.process (poisoned);

    EXPECT_TRUE (std::isfinite (compressor.getGainReductionDb()));
    // The same compressor goes on to an ordinary level, so a non-finite value kept in its gain
    // state would show up here.
    EXPECT_NEAR (settledReduction (compressor, -10.0f), 8.75f, 1e-3f);
}
} // namespace distortion_compressor_tests
