// An instance that sleeps through silence must sound exactly as one that computes every
// block: bursts of sound between silent gaps of several lengths, the tempo-synced delay
// and the vibrato running, changing block sizes, the three qualities, 44.1 to 192 kHz,
// parameters and the tempo changed while it sleeps.
#include "AllocationCounter.h"

#include <PluginProcessor.h>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace chain_sleep_tests
{
namespace
{
    /** Noise bursts and silent gaps, in seconds; what happens at the start of a gap. */
    struct Event
    {
        double startSeconds;
        std::function<void (zavida::ZavidaAudioProcessor&)> apply;
    };

    struct Case
    {
        double sampleRate;
        int quality;
        std::vector<std::pair<double, double>> bursts; // start, length
        double totalSeconds;
        std::vector<Event> events;
    };

    /** A host's transport, playing; its tempo can change. */
    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setIsPlaying (true);
            info.setTimeInSamples (position);
            return info;
        }

        double bpm = 128.0;
        juce::int64 position = 0;
        juce::int64 jump = 0; // added to every position from the moment the song jumps
    };

    PlayHead* currentPlayHead = nullptr;

    void set (zavida::ZavidaAudioProcessor& processor, const char* id, float plain)
    {
        auto* parameter = processor.getParameterManager().getParam (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    /** A render of the case, in blocks of changing size. Returns both channels, interleaved. */
    std::vector<float> render (const Case& c, bool sleeping, std::uint64_t& skipped)
    {
        zavida::ZavidaAudioProcessor processor;
        set (processor, "quality", static_cast<float> (c.quality));
        set (processor, "flavour_reverb_tail", 0.0f); // 0.5 s: the instance falls asleep within the gaps
        set (processor, "flavour_delay_blend", 60.0f);
        set (processor, "flavour_detune", 80.0f);
        set (processor, "flavour_delay_repeats", 10.0f);
        processor.getChainSleep().setEnabled (sleeping);

        PlayHead playHead;
        currentPlayHead = &playHead;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (c.sampleRate, 1024);

        const auto total = static_cast<int> (c.totalSeconds * c.sampleRate);
        std::vector<float> out;
        out.reserve (static_cast<size_t> (total) * 2);
        std::mt19937 sizes (11), noise (12);
        std::uniform_int_distribution<int> blockSize (1, 1024);
        std::uniform_real_distribution<float> sample (-0.5f, 0.5f);
        juce::AudioBuffer<float> block (2, 1024);
        juce::MidiBuffer midi;
        size_t nextEvent = 0;

        for (int start = 0; start < total;)
        {
            const auto length = juce::jmin (blockSize (sizes), total - start);
            block.setSize (2, length, false, false, true);

            while (nextEvent < c.events.size() && c.events[nextEvent].startSeconds * c.sampleRate <= start)
                c.events[nextEvent++].apply (processor);

            for (int i = 0; i < length; ++i)
            {
                const auto t = (start + i) / c.sampleRate;
                const auto inBurst = std::any_of (c.bursts.begin(), c.bursts.end(),
                                                  [t] (auto b) { return t >= b.first && t < b.first + b.second; });
                const auto left = sample (noise), right = sample (noise);
                block.setSample (0, i, inBurst ? left : 0.0f);
                block.setSample (1, i, inBurst ? right : 0.0f);
            }

            playHead.position = start + playHead.jump;
            processor.processBlock (block, midi);

            for (int i = 0; i < length; ++i)
            {
                out.push_back (block.getSample (0, i));
                out.push_back (block.getSample (1, i));
            }

            start += length;
        }

        skipped = processor.getChainSleep().getSkippedSamples();
        processor.setPlayHead (nullptr);
        return out;
    }
}

TEST (ChainSleep, SleepingThroughSilenceSoundsExactlyAsComputingEveryBlock)
{
    // Gaps of 0.4, 2 and 13 s. An instance falls asleep some 6 s into a gap here (its
    // delay lines must have held nothing audible for their whole 4 s); in the long gap,
    // while it sleeps, a parameter that does not sound on silence (the drive) changes,
    // then the song jumps, then one that might sound (the delay's blend), then the host's
    // tempo.
    const std::vector<std::pair<double, double>> bursts { { 0.0, 0.7 }, { 1.1, 0.3 }, { 3.4, 0.5 }, { 16.9, 0.4 } };

    const std::vector<Event> events {
        { 11.0, [] (auto& p) { set (p, "control_drive", 90.0f); } },
        { 12.2, [] (auto&) { currentPlayHead->jump = 3'000'017; } },
        { 12.5, [] (auto& p) { set (p, "flavour_delay_blend", 100.0f); } },
        { 14.0, [] (auto&) { currentPlayHead->bpm = 97.0; } },
    };

    const Case cases[] = {
        { 44100.0, 0, bursts, 18.0, events },
        { 48000.0, 1, bursts, 18.0, events },
        { 96000.0, 2, bursts, 18.0, events },
        { 192000.0, 0, bursts, 18.0, events },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, quality " + juce::String (c.quality));
        std::uint64_t skippedAwake = 0, skippedAsleep = 0;
        const auto computed = render (c, false, skippedAwake);
        const auto slept = render (c, true, skippedAsleep);

        EXPECT_EQ (skippedAwake, 0u);
        EXPECT_GT (static_cast<double> (skippedAsleep), 3.0 * c.sampleRate) << "it should sleep in the long gap";

        ASSERT_EQ (computed.size(), slept.size());
        auto worst = 0.0f;
        size_t worstAt = 0;

        for (size_t i = 0; i < computed.size(); ++i)
        {
            const auto difference = std::abs (computed[i] - slept[i]);

            if (difference > worst)
            {
                worst = difference;
                worstAt = i;
            }
        }

        EXPECT_LE (worst, 1.0e-7f) << "at " << static_cast<double> (worstAt / 2) / c.sampleRate << " s";
        std::cout << "  " << c.sampleRate << " Hz, quality " << c.quality << ": asleep " << static_cast<double> (skippedAsleep) / c.sampleRate
                  << " s of " << c.totalSeconds << " s, largest difference " << worst << std::endl;
    }
}

TEST (ChainSleep, AnAsleepInstanceWakesOnTheFirstSoundAndAllocatesNothing)
{
    zavida::ZavidaAudioProcessor processor;
    set (processor, "flavour_reverb_tail", 0.0f);
    set (processor, "flavour_delay_blend", 0.0f);
    processor.prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;

    const auto play = [&] (float level, int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    block.setSample (c, i, level * ((i * 7 + c) % 5 - 2.0f) / 2.0f);

            processor.processBlock (block, midi);
        }
    };

    play (0.5f, 100);
    play (0.0f, 3000); // sixteen seconds of silence

    ASSERT_TRUE (processor.getChainSleep().isAsleep());
    EXPECT_EQ (processor.getEffect().outputPeakLeft.load(), 0.0f);

    {
        const ScopedAllocationCounter allocations;
        play (0.0f, 10);
        play (0.5f, 1);
        EXPECT_EQ (allocations.getCount(), 0u);
    }

    EXPECT_FALSE (processor.getChainSleep().isAsleep());
    EXPECT_GT (block.getMagnitude (0, 256), 0.01f);
}
} // namespace chain_sleep_tests
