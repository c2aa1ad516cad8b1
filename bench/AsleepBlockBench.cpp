// What a sleeping instance costs the host's audio thread through the VST3 bundle, beside
// what the pass-through plug-in (the same framework and wrapper, input copied to output,
// nothing else; built on demand: cmake --build build --target DazeduvPassThrough_VST3)
// costs in the same run. N instances loaded through the framework's VST3 hosting, played
// silence by one thread at sound-card pace (48 kHz, 128 samples, each cycle runs every
// instance in turn); ours hear 8 s of silence first, long enough to fall asleep.
// Reported: the audio thread's CPU while it runs the instances, per second of audio
// ("in_cycles_cpu", fractions of a core).
//
// Arguments: which plug-in (0 ours, 1 the pass-through) and how many instances.
// Seconds measured: DAZEDUV_BENCH_SECONDS (default 10). Our bundle: DAZEDUV_BENCH_BUNDLE
// (default the one this build made), so a bundle built from other sources can be measured
// beside the same pass-through.
#include "BenchTiming.h"

#include <PluginLoader.h>

#include <benchmark/benchmark.h>

#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;

    /** Plays silence through every instance at sound-card pace; the CPU the thread spent
        in the cycles, per second of audio. */
    double playSilence (std::vector<std::unique_ptr<juce::AudioPluginInstance>>& instances, double seconds)
    {
        double cyclesCpu = 0.0;
        std::atomic<bool> finished { false };

        std::thread audio ([&]
        {
            sched_param parameters {};
            parameters.sched_priority = 70;
            pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters);

            std::vector<juce::AudioBuffer<float>> buffers (instances.size(), juce::AudioBuffer<float> (2, blockSize));
            juce::MidiBuffer midi;
            const auto numCycles = static_cast<int> (seconds * sampleRate / blockSize);
            const auto start = std::chrono::steady_clock::now();

            for (int c = 0; c < numCycles; ++c)
            {
                std::this_thread::sleep_until (start + std::chrono::duration<double> (c * blockSize / sampleRate));
                const auto cpuStart = threadCpuSeconds();

                for (size_t i = 0; i < instances.size(); ++i)
                {
                    buffers[i].clear();
                    instances[i]->processBlock (buffers[i], midi);
                }

                cyclesCpu += threadCpuSeconds() - cpuStart;
            }

            finished = true;
        });

        // this thread is the host's message thread meanwhile
        while (! finished)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        audio.join();
        return cyclesCpu / seconds;
    }

    void AsleepThroughTheVst3 (benchmark::State& state)
    {
        const auto passThrough = state.range (0) == 1;
        const auto numInstances = static_cast<int> (state.range (1));
        const auto* ours = std::getenv ("DAZEDUV_BENCH_BUNDLE");
        const juce::File bundle (passThrough ? DAZEDUV_BENCH_PASS_THROUGH_VST3 : ours != nullptr ? ours : DAZEDUV_BENCH_BUNDLE);

        for (auto _ : state)
        {
            std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;

            for (int i = 0; i < numInstances; ++i)
            {
                juce::String error;
                auto plugin = dazeduv::host::loadPlugin (bundle, error);

                if (plugin == nullptr)
                {
                    state.SkipWithError ((bundle.getFullPathName() + ": " + error).toRawUTF8());
                    return;
                }

                plugin->setRateAndBufferSizeDetails (sampleRate, blockSize);
                plugin->prepareToPlay (sampleRate, blockSize);
                instances.push_back (std::move (plugin));
            }

            playSilence (instances, 8.0);
            state.counters["in_cycles_cpu"] = playSilence (instances, benchRunSeconds());

            for (auto& instance : instances)
                instance->releaseResources();

            instances.clear();
            state.SetIterationTime (benchRunSeconds());
        }

        state.SetLabel (passThrough ? "pass-through" : "Dazeduv, asleep");
    }
}

BENCHMARK (AsleepThroughTheVst3)
    ->ArgNames ({ "pass_through", "instances" })
    ->Args ({ 1, 1 })
    ->Args ({ 0, 1 })
    ->Args ({ 1, 32 })
    ->Args ({ 0, 32 })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);
