#pragma once

#include "AllocationCounter.h"

#include <Renderer.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <chrono>
#include <functional>
#include <thread>

/** Plays a processor the way a host's audio thread does: prepared on this (the message)
    thread, then fed block after block from a thread of its own, with noise in, while
    this thread keeps its message loop running. Every heap call the audio thread makes
    inside processBlock is counted, from the first block after the preparation on; so
    are those of the host's automation between blocks, separately. */
namespace AudioThreadDriver
{
    struct Playback
    {
        /** What counts: by default everything in processBlock, as a real-time context
            in the sanitizer build; for a plug-in hosted through a framework, only the
            plug-in's own heap calls, since the host's are not ours to mend. */
        ScopedAllocationCounter::Options counting;

        int inputs = 2;
        int outputs = 2;
        double sampleRate = 48000.0;
        int maximumBlock = 512;

        /** Every block a size of its own, 1 to maximumBlock; otherwise always the maximum. */
        bool changingSizes = false;
        int numSamples = 24000;
        juce::int64 seed = 1;

        /** Blocks come as a sound card asks for them, not as fast as they can. */
        bool realTime = false;

        /** On the audio thread before each block, as a host applies automation. */
        std::function<void (int block, juce::Random&)> beforeBlock;

        /** On this thread, again and again while the audio runs. */
        std::function<void()> meanwhile;

        /** When given, the audio plays on past numSamples (up to ten times as long) until
            this says enough has happened meanwhile: a busy machine does less in a second. */
        std::function<bool()> playOnUntil;
    };

    struct Outcome
    {
        int blocks = 0;
        std::size_t heapCalls = 0;
        std::size_t heapCallsInFirstBlock = 0;
        std::size_t mostHeapCallsInABlock = 0;
        std::size_t heapCallsOfAutomation = 0;
    };

    inline Outcome play (juce::AudioProcessor& processor, const Playback& run)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (0) = dazeduv::host::channelSetFor (run.inputs);
        layout.outputBuses.getReference (0) = dazeduv::host::channelSetFor (run.outputs);

        if (! processor.setBusesLayout (layout))
            throw std::runtime_error ("layout refused");

        processor.setRateAndBufferSizeDetails (run.sampleRate, run.maximumBlock);
        processor.prepareToPlay (run.sampleRate, run.maximumBlock);

        Outcome outcome;
        std::atomic<bool> finished { false };

        std::thread audio ([&]
        {
            const auto channels = juce::jmax (run.inputs, run.outputs);
            juce::AudioBuffer<float> buffer (channels, run.maximumBlock);
            juce::MidiBuffer midi;
            juce::Random random (run.seed);
            const auto start = std::chrono::steady_clock::now();

            const auto playsOn = [&] (int position)
            {
                return run.playOnUntil != nullptr && position < 10 * run.numSamples && ! run.playOnUntil();
            };

            for (int position = 0; position < run.numSamples || playsOn (position); ++outcome.blocks)
            {
                if (run.realTime)
                    std::this_thread::sleep_until (start + std::chrono::duration<double> (position / run.sampleRate));

                const auto wanted = run.changingSizes ? 1 + random.nextInt (run.maximumBlock) : run.maximumBlock;
                const auto size = position < run.numSamples ? juce::jmin (wanted, run.numSamples - position) : wanted;

                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (c, i, c < run.inputs ? 0.5f * random.nextFloat() - 0.25f : 0.0f);

                if (run.beforeBlock)
                {
                    auto options = run.counting;
                    options.realtimeContext = false; // a host's automation may lock
                    const ScopedAllocationCounter automation (options);
                    run.beforeBlock (outcome.blocks, random);
                    outcome.heapCallsOfAutomation += automation.getCount();
                }

                std::size_t calls = 0;

                {
                    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), channels, size);
                    const ScopedAllocationCounter counter (run.counting);
                    processor.processBlock (block, midi);
                    calls = counter.getCount();
                }

                if (outcome.blocks == 0)
                    outcome.heapCallsInFirstBlock = calls;

                outcome.heapCalls += calls;
                outcome.mostHeapCallsInABlock = juce::jmax (outcome.mostHeapCallsInABlock, calls);
                position += size;
            }

            finished = true;
        });

        while (! finished)
        {
            if (run.meanwhile)
                run.meanwhile();

            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        audio.join();
        processor.releaseResources();
        return outcome;
    }
}
