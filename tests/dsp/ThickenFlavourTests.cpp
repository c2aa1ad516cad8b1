/*
 * Exercises the reverb tail generator and the two modules built around it and around the
 * thickening effect, at the level of whole buffers. The tails are checked for length, scale and
 * decay, and for being one shared set per sample rate that lives as long as someone holds it. The
 * module tests follow one pattern: set levels, prepare, run enough audio for the ramps to settle,
 * then measure a fresh buffer. When switched off, the thickening module outputs silence while the
 * flavour module passes its input through unchanged.
 */
#include "../AllocationCounter.h"
#include "DspTestSignals.h"

#include <FlavourModule.h>
#include <ThickenModule.h>
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace thicken_flavour_tests
{
using namespace DspTestSignals;

namespace
{
    /** The Flavour module as its parameter defaults leave it, with a chosen return. */
    struct FlavourFixture
    {
        // Both arguments are squared into linear gains, so the default 0.35 gives 0.1225, and 0
        // silences that return. The module already exists here, because its default member
        // initializer runs before this body.
        explicit FlavourFixture (float detune = 0.35f, float blend = 0.35f)
        {
            module->inputGain.processor.setGainLinear (1.0f);
            module->reverbLevel.processor.setGainLinear (detune * detune);
            module->delayLevel.processor.setGainLinear (blend * blend);
            module->prepare (spec (48000.0, 512));
            module->delay.setSyncTime (SyncedDelay::eighth, SyncedDelay::left);
            module->delay.setSyncTime (SyncedDelay::eighth, SyncedDelay::right);
            // A blend of 0 switches the delay off as well as silencing its level, which leaves the
            // reverb as the one return under test.
            module->delay.setIsPowered (blend > 0.0f);
            module->tiltLow.setIsPowered (false);
            module->tiltHigh.setIsPowered (false);
            module->duckCompressor.setThreshold (-9.0f);
        }

        // Blocks stay within the 512 samples given to prepare; a length that is no multiple of 512
        // ends in a shorter block.
        void run (juce::AudioBuffer<float>& buffer, int blockSize = 512)
        {
            inBlocks (buffer, blockSize, [&] (auto& b) { module->process (b); });
        }

        std::unique_ptr<FlavourModule> module = std::make_unique<FlavourModule>();
    };
}

TEST (ReverbTails, HaveTheirLengthsScalesAndEnvelopes)
{
    ReverbTails::Set tails;
    ReverbTails::generate (48000.0, tails);

    for (int k = 0; k < ReverbTails::numTails; ++k)
    {
        const auto& tail = tails[static_cast<size_t> (k)];
        ASSERT_EQ (tail.getNumChannels(), 2);
        ASSERT_EQ (tail.getNumSamples(), 24000 * (k + 1)) << k;
        EXPECT_EQ (tail.getSample (0, 0), 0.0f) << "the fade-in starts from silence";

        // decays by 94 dB from start to end, scaled 0.5 N0 / Nk overall
        const auto length = tail.getNumSamples();
        // Compares the second twentieth of the tail with the last one. Their centres lie 90% of
        // the length apart, so a 94 dB decay shows as about 85 dB, and the -75 dB limit leaves
        // room for the randomness of the noise.
        const auto early = tail.getRMSLevel (0, length / 20, length / 20);
        const auto late = tail.getRMSLevel (0, length - length / 20, length / 20);
        EXPECT_LT (juce::Decibels::gainToDecibels (late / early), -75.0f) << k;
        EXPECT_LT (tail.getMagnitude (0, length), 0.5f * 0.5f / static_cast<float> (k + 1)) << k;
    }

    // just after the fade-in: 20 dB between the scales, less the faster decay of the short tail
    const auto ratio = tails[0].getRMSLevel (0, 1000, 480) / tails[9].getRMSLevel (0, 1000, 480);
    // 1240 is the middle of the 480-sample window that starts at 1000. By then the short tail has
    // lost about 4.86 dB and the long one 0.49 dB, so the expected ratio is 20 - 4.37, about 15.6
    // dB.
    const auto decayDifference = 94.0f * 1240.0f * (1.0f / 23999.0f - 1.0f / 239999.0f);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (ratio), 20.0f - decayDifference, 1.0f);
}

TEST (ReverbTails, InstancesAtOneRateShareOneSetMadeOnceWhileAnyHoldsIt)
{
    // four instances preparing at once on four threads get the same tails
    std::array<std::shared_ptr<const ReverbTails::Set>, 4> got;
    std::vector<std::thread> threads;

    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back ([&got, i] { got[i] = ReverbTails::shared (32000.0); });

    // Each thread writes its own slot, and joining them makes those writes visible before the
    // slots are compared.
    for (auto& thread : threads)
        thread.join();

    // Comparing shared pointers compares addresses, so equality means one set, not four equal
    // ones.
    for (const auto& tails : got)
        EXPECT_EQ (tails, got[0]);

    ReverbTails::Set expected;
    ReverbTails::generate (32000.0, expected);

    for (size_t k = 0; k < expected.size(); ++k)
    {
        // Stops the test on a length mismatch, since memcmp below would otherwise read past the
        // shorter tail.
        ASSERT_EQ ((*got[0])[k].getNumSamples(), expected[k].getNumSamples());

        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp ((*got[0])[k].getReadPointer (c), expected[k].getReadPointer (c),
                                    sizeof (float) * static_cast<size_t> (expected[k].getNumSamples())), 0) << k;
    }

    // another rate has tails of its own; two prepared modules at one rate hold the same set
    // (their reverbs hold the tail in use from it, not a copy)
    EXPECT_NE (ReverbTails::shared (22050.0), got[0]);
    // A weak pointer sees when the set is destroyed without keeping it alive.
    const std::weak_ptr<const ReverbTails::Set> watched = got[0];

    {
        FlavourModule first, second;
        first.prepare ({ 32000.0, 256, 2 });
        second.prepare ({ 32000.0, 256, 2 });
        EXPECT_EQ (first.tails, got[0]);
        EXPECT_EQ (second.tails, got[0]);
        EXPECT_EQ (&first.reverb.getImpulseResponse(), &(*got[0])[static_cast<size_t> (first.selectedTail)]);
        // Drops the test's own references while the modules still hold theirs. The modules go at
        // the end of this scope, and the set must go with them.
        got = {};
    }

    // once nobody holds them they are released, and made again on the next use
    EXPECT_TRUE (watched.expired());
    EXPECT_NE (ReverbTails::shared (32000.0), nullptr);
}

TEST (ReverbTails, SharedGenerationEqualsMakingEachAlone)
{
    // Compared bit for bit, so a change to how the tails are made together may not alter even the
    // last bit of a sample.
    ReverbTails::Set shared, alone;
    ReverbTails::generate (44100.0, shared);
    ReverbTails::generateEachOnItsOwn (44100.0, alone);

    for (size_t k = 0; k < shared.size(); ++k)
        for (int c = 0; c < 2; ++c)
            ASSERT_EQ (std::memcmp (shared[k].getReadPointer (c), alone[k].getReadPointer (c),
                                    sizeof (float) * static_cast<size_t> (shared[k].getNumSamples())), 0) << k << ":" << c;
}

TEST (ThickenModule, ContributesSilenceWhenOffAndTheTrimmedInputAtNeutralSettings)
{
    ThickenModule thicken;
    thicken.inputGain.processor.setGainLinear (1.0f);
    thicken.prepare (spec (48000.0, 256));
    // With both mixes at 0 and the tone filter at 20 kHz, the chain should hand a 440 Hz sine back
    // almost untouched, hence the loose 0.02 tolerance below.
    thicken.smear.setMix (0.0);
    thicken.stereoToMono.setMix (0.0);
    thicken.setHighCut (20000.0f);
    thicken.setTone (0.0f);
    EXPECT_EQ (thicken.toneFilter.frequency, 20000.0);

    auto settleIn = noise (4800);
    inBlocks (settleIn, 256, [&] (auto& b) { thicken.process (b); });
    auto buffer = sine (440.0, 48000.0, 2560, 0.5f);
    const auto input = buffer;
    inBlocks (buffer, 256, [&] (auto& b) { thicken.process (b); });
    EXPECT_NEAR (buffer.getSample (0, 2000), input.getSample (0, 2000), 0.02f);

    thicken.moduleOn = false;
    thicken.setIsPowered (false);
    // 1680 samples cover the 35 ms fade at 48 kHz, so the next block is the first one processed
    // fully off.
    auto fade = noise (1680);
    inBlocks (fade, 256, [&] (auto& b) { thicken.process (b); });
    auto off = noise (256);
    thicken.process (off);
    EXPECT_TRUE (off.hasBeenCleared());
    EXPECT_EQ (off.getMagnitude (0, 256), 0.0f);
    EXPECT_GT (thicken.levelLeft.load(), 0.0f);
}

TEST (ThickenModule, ToneFollowsTheHighCutAndWidthNarrows)
{
    ThickenModule thicken;
    thicken.prepare (spec (48000.0, 256));
    thicken.setHighCut (10000.0f);
    thicken.setTone (50.0f);
    // Going from 0 to 50 divides the cut by 4 and 100 divides it by 16, two octaves per 50: 10000
    // becomes 2500, then 625.
    EXPECT_DOUBLE_EQ (thicken.toneFilter.frequency, 2500.0);
    thicken.setTone (100.0f);
    EXPECT_DOUBLE_EQ (thicken.toneFilter.frequency, 625.0);
}

TEST (FlavourModule, SilentReturnAndSwitchedOffPassTheInput)
{
    FlavourFixture silentReturn (0.0f, 0.0f);
    auto warm = noise (9600);
    silentReturn.run (warm);
    auto buffer = noise (4096, 2, 12);
    const auto input = buffer;
    silentReturn.run (buffer);
    // The comparison is bit for bit: a silent return must add nothing at all, not merely something
    // inaudible.
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (0), input.getReadPointer (0), sizeof (float) * 4096), 0);

    FlavourFixture off;
    off.module->moduleOn = false;
    off.module->setIsPowered (false);
    auto fade = noise (1680);
    off.run (fade);
    auto passed = noise (4096, 2, 13);
    const auto passedInput = passed;
    off.run (passed);
    EXPECT_EQ (std::memcmp (passed.getReadPointer (1), passedInput.getReadPointer (1), sizeof (float) * 4096), 0);
}

TEST (FlavourModule, AddsAReverbTailAfterTheInputStops)
{
    FlavourFixture flavour (1.0f, 0.0f);
    // Tail 0 is the shortest, 24000 samples at 48 kHz. The silence that follows lets the change of
    // tail finish before the burst is played.
    flavour.module->selectTail (0, true);
    auto swapIn = constant (0.0f, 9600);
    flavour.run (swapIn);

    auto burst = noise (4800, 2, 21, 0.3f);
    flavour.run (burst);
    auto after = constant (0.0f, 9600);
    flavour.run (after);

    EXPECT_GT (after.getRMSLevel (0, 0, 4800), 1.0e-3f);
    // At 94 dB over 24000 samples the tail drops about 19 dB in 4800, so the second half must be
    // quieter.
    EXPECT_LT (after.getRMSLevel (0, 4800, 4800), after.getRMSLevel (0, 0, 4800));
    EXPECT_TRUE (allFinite (after));
}

TEST (FlavourModule, ATailLoadedBeforeAnyAudioIsHeardAtOnceAndALaterOneFadesOver)
{
    FlavourFixture flavour (1.0f, 0.0f);
    EXPECT_EQ (flavour.module->getLoadedTail(), 9) << "preparation loads the selected tail";

    // chosen on the audio thread: only recorded, nothing is built there
    std::thread audio ([&] { flavour.module->selectTail (2, false); });
    // Waiting for the thread makes sure the choice has been recorded before the loaded tail is
    // read.
    audio.join();
    EXPECT_EQ (flavour.module->getLoadedTail(), 9);

    flavour.module->loadTail (2);
    // Replaces tail 2 before any audio has run, so the last load wins: index 5 is 24000 * 6 =
    // 144000 samples long.
    flavour.module->loadTail (5);
    EXPECT_EQ (flavour.module->getLoadedTail(), 5);
    EXPECT_EQ (flavour.module->reverb.getImpulseResponse().getNumSamples(), 24000 * 6);

    auto first = noise (512);
    flavour.run (first);
    EXPECT_FALSE (flavour.module->reverb.isRamping()) << "no audio had gone through: no fade";
    EXPECT_EQ (flavour.module->reverb.getCurrentWetDb(), 0.0f);

    flavour.module->loadTail (1);
    auto next = noise (512);
    flavour.run (next);
    EXPECT_TRUE (flavour.module->reverb.isRamping()) << "with audio going through, the reverb fades over";

    // loading what is already there builds nothing and starts no fade
    auto settle = noise (9600);
    flavour.run (settle);
    flavour.module->loadTail (1);
    auto after = noise (512);
    flavour.run (after);
    EXPECT_FALSE (flavour.module->reverb.isRamping());
}

TEST (FlavourModule, AnOfflineChoiceLoadsOnTheSpot)
{
    FlavourFixture flavour;
    // With true, the tail is loaded by the time the call returns; with false, as in the test
    // above, the choice is only recorded.
    flavour.module->selectTail (3, true);
    EXPECT_EQ (flavour.module->getLoadedTail(), 3);
    EXPECT_EQ (flavour.module->reverb.getImpulseResponse().getNumSamples(), 24000 * 4);
}

TEST (FlavourModule, ProcessingAllocatesNothing)
{
    FlavourFixture flavour;
    flavour.module->selectTail (9, true);
    auto warm = noise (19200);
    flavour.run (warm);

    // Made before the counter starts, so that the buffer's own memory is not counted.
    auto buffer = noise (512);
    const ScopedAllocationCounter allocations;

    // Calls process directly, which keeps the block slicing of run() out of the count. Each pass
    // works on the previous output, which does no harm because the content is not checked.
    for (int i = 0; i < 100; ++i)
        flavour.module->process (buffer);

    EXPECT_EQ (allocations.getCount(), 0u);
}
} // namespace thicken_flavour_tests
