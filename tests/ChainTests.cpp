// The chain inside the processor: determinism, real-time safety and the inputs hosts
// get wrong.
#include "AllocationCounter.h"
#include "dsp/DspTestSignals.h"

#include <PluginProcessor.h>
#include <gtest/gtest.h>

#include <thread>

namespace chain_tests
{
using zavida::ZavidaAudioProcessor;
using namespace DspTestSignals;

namespace
{
    // Each call builds a fresh processor, so no filter, delay or meter state carries over from an
    // earlier render. Processing is in place, hence the copy of the input.
    juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, int blockSize, double sampleRate = 48000.0)
    {
        ZavidaAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        auto output = input;
        juce::MidiBuffer midi;
        inBlocks (output, blockSize, [&] (auto& block) { processor.processBlock (block, midi); });
        return output;
    }
}

TEST (Chain, TheSameInputRendersTheSameOutput)
{
    const auto input = noise (48000, 2, 3, 0.3f);
    const auto first = renderInProcess (input, 128);
    const auto second = renderInProcess (input, 128);

    // Exact equality on purpose: a tolerance would hide state that differs from one instance to
    // the next.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (first.getSample (c, i), second.getSample (c, i)) << c << ":" << i;
}

TEST (Chain, NeverAllocatesInProcessBlockWhateverTheBlockSizeOrAutomation)
{
    ZavidaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 4096);
    auto& parameters = processor.getParameterManager();
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    auto signal = noise (4096, 2, 1, 0.5f);

    // a view of the host's buffer, as hosts hand over blocks: copying into it allocates nothing
    auto process = [&] (int size)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, size);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, signal, c, 0, size);

        processor.processBlock (block, midi);
    };

    // The largest block runs once before any counter exists, so what the very first block sets up
    // is not counted.
    process (4096);

    // Plays the part of a message thread writing parameters while blocks run. The counter sees
    // only the thread it lives on, so heap calls made here do not reach the total.
    std::atomic<bool> automating { true };
    std::thread host ([&]
    {
        for (int i = 0; automating; ++i)
        {
            parameters.setValue ("thicken_spread", static_cast<float> (i % 100));
            parameters.setValue ("control_hicut", static_cast<float> (2000 + i % 15000));
            std::this_thread::yield();
        }
    });

    juce::Random random (5);
    std::size_t allocations = 0;

    for (int size = 1; size <= 4096; ++size)
    {
        // automation delivered on the audio thread, as hosts do between blocks
        parameters.setValue ("control_drive", static_cast<float> (size % 101));
        // The values wrap at different periods: drive covers 0 to 100, tilt -100 to 100 and mix 50
        // to 100. At size 201, for example, drive is 100, tilt is -100 and mix is 98.
        parameters.setValue ("flavour_tilt", static_cast<float> (size % 201 - 100));
        parameters.setValue ("mix", static_cast<float> (50 + size % 51));

        // Declared after the parameter writes, so only the two blocks and their copies are
        // counted. The second block has a random size, which makes the length jump up and down
        // instead of only growing by one.
        const ScopedAllocationCounter counter;
        process (size);
        process (1 + random.nextInt (4096));
        allocations += counter.getCount();
    }

    // The flag must be cleared before the join, or the loop would never end; the join must come
    // before the processor goes out of scope, since the thread writes to its parameters.
    automating = false;
    host.join();
    EXPECT_EQ (allocations, 0u);
}

TEST (Chain, SurvivesWhatHostsGetWrong)
{
    juce::MidiBuffer midi;

    {
        // a block before any preparation passes unchanged
        ZavidaAudioProcessor unprepared;
        auto buffer = noise (256, 2, 2);
        const auto input = buffer;
        unprepared.processBlock (buffer, midi);
        // Compares the left channel byte for byte, so even a change of rounding would show.
        EXPECT_EQ (std::memcmp (buffer.getReadPointer (0), input.getReadPointer (0), sizeof (float) * 256), 0);
    }

    ZavidaAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    // longer blocks than promised, then a new sample rate in the middle of the session
    for (auto size : { 256, 2048, 8192 })
    {
        auto buffer = noise (size, 2, size);
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (allFinite (buffer)) << size;
    }

    processor.prepareToPlay (96000.0, 512);

    // NaN and infinity from the host, DC, silence then a loud burst: nothing sticks
    auto poisoned = noise (512, 2, 3);
    // One bad sample in each channel, of a different kind, so both channels have to cope. The same
    // instance then plays on, which would reveal a bad value kept in a filter or delay line.
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 20, std::numeric_limits<float>::infinity());
    processor.processBlock (poisoned, midi);
    EXPECT_TRUE (allFinite (poisoned));

    for (auto level : { 0.0f, 0.9f })
    {
        auto steady = constant (level, 96000);
        inBlocks (steady, 512, [&] (auto& block) { processor.processBlock (block, midi); });
        EXPECT_TRUE (allFinite (steady));
        // Magnitude is read from the left channel only; 96000 samples are one second at the new
        // rate.
        EXPECT_LE (steady.getMagnitude (0, 0, 96000), 1.0f);
    }

    auto after = noise (96000, 2, 4);
    inBlocks (after, 512, [&] (auto& block) { processor.processBlock (block, midi); });
    EXPECT_TRUE (allFinite (after));
    // Finite output could also be silence, so the second half second must still carry signal.
    EXPECT_GT (after.getRMSLevel (0, 48000, 48000), 0.01f);
}

TEST (Chain, MetersReadTheModulesAndTheOutput)
{
    ZavidaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    auto buffer = sine (440.0, 48000.0, 48000, 0.5f);
    inBlocks (buffer, 512, [&] (auto& block) { processor.processBlock (block, midi); });

    // The sine has passed through by now, so each of these eight levels must have left zero.
    for (int index = 0; index < 8; ++index)
        EXPECT_GT (processor.getPeakLevelLinear (index), 0.0f) << index;

    auto& effect = processor.getEffect();
    // Exact comparison works because no block runs between the two reads. Indices 5 and 9 are both
    // right-channel values, which would expose swapped channels.
    EXPECT_EQ (processor.getPeakLevelLinear (5), effect.flavourModule.levelRight.load());
    EXPECT_EQ (processor.getPeakLevelLinear (9), effect.outputPeakRight.load());
    // Reduction is reported as negative dB, so a compressor at work reads below zero.
    EXPECT_LT (processor.getGainReductionDb (0), 0.0f);
    EXPECT_EQ (processor.getGainReductionDb (0), effect.controlModule.getGainReductionDb());
    EXPECT_EQ (processor.getGainReductionDb (1), effect.flavourModule.duckCompressor.getGainReductionDb());
    EXPECT_EQ (processor.getGainReductionDb (2), 0.0f);
}

TEST (Chain, ModulesFollowTheirSwitchesWhenPowerReturns)
{
    ZavidaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& parameters = processor.getParameterManager();
    auto& effect = processor.getEffect();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);

    parameters.setValue ("power", 0.0f);
    // A block after each change of the main switch lets the processor act on it before the next
    // change arrives.
    processor.processBlock (buffer, midi);
    parameters.setValue ("control_power", 0.0f);
    // Switching the module off and on again while the main power is off must not wake it; the
    // switch is only remembered.
    parameters.setValue ("control_power", 1.0f);
    parameters.setValue ("thicken_power", 0.0f);
    processor.processBlock (buffer, midi);
    EXPECT_FALSE (effect.controlModule.getIsPowered());

    parameters.setValue ("power", 1.0f);
    processor.processBlock (buffer, midi);
    // With power back, each module takes the last position of its own switch: control ended on,
    // thicken ended off, and flavour was not touched.
    EXPECT_TRUE (effect.controlModule.getIsPowered());
    EXPECT_FALSE (effect.thickenModule.getIsPowered());
    EXPECT_TRUE (effect.flavourModule.getIsPowered());
}
} // namespace chain_tests
