// A studio session, measured as it runs: N instances of the built LV2 bundle in one
// process (loaded through the system's lilv, as LV2 hosts load it, so nothing of ours
// gives them a run loop), played by one host audio thread at the pace a sound card asks
// for blocks: each cycle the thread sleeps until the block is due, then runs every
// instance in turn, as a DAW's single-threaded graph does. 48 kHz, 128 samples, the
// embedded default preset, stereo noise at -12 dBFS into the playing instances and
// digital silence into the others.
//
// Arguments: instances, how many of them play, and the case:
//   0  the silent instances have played noise and are silent after their tails
//      (every instance plays for a second, the silent ones then hear 8 s of silence
//      before the measurement starts);
//   1  the host is stopped: nothing is run at all during the measurement (what the
//      instances' own threads cost while nothing plays).
// Reported, per second of audio: the host audio thread's CPU ("audio_cpu", its waking up
// for every block included; "in_cycles_cpu", only while it runs the instances) and that
// of every other thread together ("other_cpu"), all as fractions of a core; the cycle's
// wall time as a fraction of the block (p50, p99, p99.9, max) and the cycles longer than
// the block ("late_cycles"); the threads in the process; resident memory per instance
// ("mb_per_instance", the process's growth over the instances divided by their number);
// the seconds to create and activate them all; and every thread's CPU by name
// ("thread:NAME", fractions of a core, summed over threads of the same name) with how
// often they woke ("wakes:NAME", per second of audio). With up to eight instances, also
// what the same audio costs rendered back to back as fast as it runs ("fast_audio_cpu",
// "fast_other_cpu", "fast_worker_wakes"): the same work at sound-card pace and off-line.
//
// The references, in the same run: the same host thread and pacing with a fixed
// arithmetic loop in place of the instances, about what one instance does per block,
// which shows what the machine itself adds to a cycle; and the same session of the
// pass-through plug-in (built on demand: cmake --build build --target
// DazeduvPassThrough_LV2), the least an instance on our framework costs through this
// host and format, beside which an asleep instance is measured.
//
// Seconds measured: DAZEDUV_BENCH_SECONDS (default 10). Bundle: DAZEDUV_BENCH_LV2 (default
// the one this build made).
#include "BenchTiming.h"

#include <MinimalLv2Host.h>
#include <ProcessThreads.h>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace dazeduv::lv2host;
    constexpr double sampleRate = 48000.0;
    constexpr uint32_t blockSize = 128;
    const char* const pluginUri = "https://www.vadorud.com/plugins/dazeduv";
    const char* const passThroughUri = "https://www.vadorud.com/plugins/dazeduv-pass-through";

    std::string bundlePath()
    {
        std::string path = std::getenv ("DAZEDUV_BENCH_LV2") != nullptr ? std::getenv ("DAZEDUV_BENCH_LV2") : DAZEDUV_BENCH_LV2;

        if (! path.empty() && path.back() != '/')
            path += '/';

        return path;
    }

    /** Built on demand: cmake --build build --target DazeduvPassThrough_LV2. */
    std::string passThroughBundlePath()
    {
        return std::getenv ("DAZEDUV_BENCH_PASS_THROUGH_LV2") != nullptr ? std::getenv ("DAZEDUV_BENCH_PASS_THROUGH_LV2")
                                                                           : DAZEDUV_BENCH_PASS_THROUGH_LV2;
    }

    double nowSeconds (clockid_t clock)
    {
        timespec t {};
        clock_gettime (clock, &t);
        return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
    }

    double residentMegabytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

    std::vector<float> noiseAtMinus12Db()
    {
        std::vector<float> noise (1 << 16);
        uint32_t seed = 2024;

        for (auto& sample : noise)
        {
            seed = seed * 1664525u + 1013904223u;
            sample = (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f) * 0.25f;
        }

        return noise;
    }

    /** How often the threads of one name went to sleep and woke, between two readings. */
    long wakesBetween (const ProcessThreads& before, const ProcessThreads& after, const std::string& name)
    {
        long wakes = 0;

        for (const auto& [id, entry] : after.byId)
        {
            if (entry.name != name)
                continue;

            const auto found = before.byId.find (id);
            wakes += entry.sleeps - (found != before.byId.end() ? found->second.sleeps : 0);
        }

        return wakes;
    }

    const std::string workerName = "Background Conv";

    struct BackToBack
    {
        double audioCpu = 0.0, otherCpu = 0.0, workerWakes = 0.0;
    };

    /** The CPU the same cycles cost run back to back, as fast as they run (an off-line
        render): the audio thread's and every other thread's but the caller's, per second
        of audio. */
    template <typename Cycle>
    BackToBack backToBackCpu (double seconds, Cycle&& cycle)
    {
        const auto numCycles = static_cast<size_t> (seconds * sampleRate / blockSize);
        const auto before = ProcessThreads::read();
        const auto processBefore = nowSeconds (CLOCK_PROCESS_CPUTIME_ID);
        double audio = 0.0;

        std::thread audioThread ([&]
        {
            const auto start = nowSeconds (CLOCK_THREAD_CPUTIME_ID);

            for (size_t c = 0; c < numCycles; ++c)
                cycle (c);

            audio = nowSeconds (CLOCK_THREAD_CPUTIME_ID) - start;
        });

        audioThread.join();
        const auto all = nowSeconds (CLOCK_PROCESS_CPUTIME_ID) - processBefore;
        const auto wakes = wakesBetween (before, ProcessThreads::read(), workerName);
        return { audio / seconds, std::max (0.0, all - audio) / seconds, static_cast<double> (wakes) / seconds };
    }

    /** Runs cycles at sound-card pace on a thread of its own (real-time priority where the
        system allows it) and keeps each cycle's wall time. */
    struct PacedRun
    {
        std::vector<double> cycleSeconds;
        double audioCpu = 0.0;
        double cyclesCpu = 0.0; // within the cycles only: what the instances cost the host's thread
        double wall = 0.0;
        pid_t audioThreadId = 0;

        template <typename Cycle>
        static PacedRun play (double seconds, Cycle&& cycle)
        {
            PacedRun run;
            const auto numCycles = static_cast<size_t> (seconds * sampleRate / blockSize);
            run.cycleSeconds.reserve (numCycles);

            std::thread audioThread ([&]
            {
                run.audioThreadId = static_cast<pid_t> (gettid());
                sched_param parameters {};
                parameters.sched_priority = 70;
                pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters);

                const auto period = static_cast<long> (1.0e9 * blockSize / sampleRate);
                timespec due {};
                clock_gettime (CLOCK_MONOTONIC, &due);
                const auto cpuStart = nowSeconds (CLOCK_THREAD_CPUTIME_ID);
                const auto wallStart = nowSeconds (CLOCK_MONOTONIC);

                for (size_t c = 0; c < numCycles; ++c)
                {
                    due.tv_nsec += period;

                    while (due.tv_nsec >= 1000000000L)
                    {
                        due.tv_nsec -= 1000000000L;
                        ++due.tv_sec;
                    }

                    clock_nanosleep (CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
                    const auto start = nowSeconds (CLOCK_MONOTONIC);
                    const auto cpuAtStart = nowSeconds (CLOCK_THREAD_CPUTIME_ID);
                    cycle (c);
                    run.cycleSeconds.push_back (nowSeconds (CLOCK_MONOTONIC) - start);
                    run.cyclesCpu += nowSeconds (CLOCK_THREAD_CPUTIME_ID) - cpuAtStart;
                }

                run.audioCpu = nowSeconds (CLOCK_THREAD_CPUTIME_ID) - cpuStart;
                run.wall = nowSeconds (CLOCK_MONOTONIC) - wallStart;
            });

            audioThread.join();
            return run;
        }

        void report (benchmark::State& state) const
        {
            const auto block = blockSize / sampleRate;
            auto sorted = cycleSeconds;
            std::sort (sorted.begin(), sorted.end());

            const auto at = [&] (double fraction)
            {
                return sorted.empty() ? 0.0 : sorted[std::min (sorted.size() - 1, static_cast<size_t> (fraction * static_cast<double> (sorted.size())))] / block;
            };

            state.counters["cycle_p50"] = at (0.5);
            state.counters["cycle_p99"] = at (0.99);
            state.counters["cycle_p99.9"] = at (0.999);
            state.counters["cycle_max"] = sorted.empty() ? 0.0 : sorted.back() / block;
            state.counters["late_cycles"] = static_cast<double> (std::count_if (sorted.begin(), sorted.end(), [&] (double s) { return s > block; }));
            state.counters["cycles"] = static_cast<double> (sorted.size());
        }
    };

    void reportThreads (benchmark::State& state, const ProcessThreads& before, const ProcessThreads& after, double audioSeconds,
                        double audioThreadCpu, double cyclesCpu, pid_t audioThreadId)
    {
        std::map<std::string, double> byName, wakesByName;
        double all = 0.0;

        for (const auto& [id, entry] : after.byId)
        {
            // the thread that measures is the host's, and it only waits meanwhile; the host's
            // audio thread may still be listed as it ends
            if (id == static_cast<pid_t> (gettid()) || id == audioThreadId)
                continue;

            const auto found = before.byId.find (id);
            const auto used = entry.cpuSeconds - (found != before.byId.end() ? found->second.cpuSeconds : 0.0);
            byName[entry.name] += used / audioSeconds;
            wakesByName[entry.name] += static_cast<double> (entry.sleeps - (found != before.byId.end() ? found->second.sleeps : 0)) / audioSeconds;
            all += used;
        }

        const auto counterKey = [] (const std::string& prefix, std::string name)
        {
            std::replace (name.begin(), name.end(), ' ', '_');
            return prefix + name;
        };

        for (const auto& [name, share] : byName)
            state.counters[counterKey ("thread:", name)] = share;

        for (const auto& [name, wakes] : wakesByName)
            state.counters[counterKey ("wakes:", name)] = wakes;

        // the host's threads are left out above: what is left is every thread of the plug-in
        state.counters["audio_cpu"] = audioThreadCpu / audioSeconds;
        state.counters["in_cycles_cpu"] = cyclesCpu / audioSeconds;
        state.counters["other_cpu"] = all / audioSeconds;
        state.counters["threads"] = static_cast<double> (after.byId.size());
    }

    void measureSession (benchmark::State& state, const std::string& bundle, const char* uri,
                         int numInstances, int numPlaying, bool stopped)
    {
        const auto seconds = benchRunSeconds();
        const auto noise = noiseAtMinus12Db();

        for (auto _ : state)
        {
            Host host (bundle, uri, sampleRate, blockSize);

            if (host.plugin == nullptr)
            {
                state.SkipWithError ("the LV2 bundle did not load");
                return;
            }

            const auto memoryBefore = residentMegabytes();
            const auto creationStart = nowSeconds (CLOCK_MONOTONIC);
            std::vector<std::unique_ptr<Instance>> instances;

            for (int i = 0; i < numInstances; ++i)
            {
                instances.push_back (std::make_unique<Instance> (host));

                if (instances.back()->instance == nullptr)
                {
                    state.SkipWithError ("an instance did not start");
                    return;
                }
            }

            const auto creationSeconds = nowSeconds (CLOCK_MONOTONIC) - creationStart;
            size_t offset = 0;

            const auto cycle = [&] (size_t, bool everyonePlays)
            {
                for (int i = 0; i < numInstances; ++i)
                {
                    auto& instance = *instances[static_cast<size_t> (i)];
                    instance.feed (noise, offset + static_cast<size_t> (i) * 1031, everyonePlays || i < numPlaying);
                    instance.run();
                }

                offset += blockSize;
            };

            // everyone plays a second, then the silent ones go quiet past their tails
            PacedRun::play (1.0, [&] (size_t c) { cycle (c, true); });
            PacedRun::play (8.0, [&] (size_t c) { cycle (c, false); });

            const auto memoryAfter = residentMegabytes();
            const auto threadsBefore = ProcessThreads::read();
            PacedRun run;

            if (stopped)
            {
                const auto wallStart = nowSeconds (CLOCK_MONOTONIC);
                std::this_thread::sleep_for (std::chrono::duration<double> (seconds));
                run.wall = nowSeconds (CLOCK_MONOTONIC) - wallStart;
            }
            else
            {
                run = PacedRun::play (seconds, [&] (size_t c) { cycle (c, false); });
            }

            const auto threadsAfter = ProcessThreads::read();
            reportThreads (state, threadsBefore, threadsAfter, run.wall, run.audioCpu, run.cyclesCpu, run.audioThreadId);

            // up to eight instances: what the same audio costs rendered as fast as it runs, in this run
            if (numInstances <= 8 && ! stopped)
            {
                const auto fast = backToBackCpu (seconds, [&] (size_t c) { cycle (c, false); });
                state.counters["fast_audio_cpu"] = fast.audioCpu;
                state.counters["fast_other_cpu"] = fast.otherCpu;
                state.counters["fast_worker_wakes"] = fast.workerWakes;
            }
            run.report (state);
            state.counters["create_seconds"] = creationSeconds;
            state.counters["mb_per_instance"] = (memoryAfter - memoryBefore) / numInstances;
            state.SetIterationTime (run.wall);
        }
    }

    void Session (benchmark::State& state)
    {
        measureSession (state, bundlePath(), pluginUri, static_cast<int> (state.range (0)),
                        static_cast<int> (state.range (1)), state.range (2) == 1);
    }

    /** The same session of the pass-through plug-in (the same framework and wrapper, input
        copied to output, nothing else), fed the same silence: the least an instance can
        cost through this format, what an asleep instance is measured against. */
    void SessionPassThrough (benchmark::State& state)
    {
        measureSession (state, passThroughBundlePath(), passThroughUri, static_cast<int> (state.range (0)), 0, false);
    }

    /** The same pacing with a fixed amount of arithmetic per instance and cycle; with a
        second argument, each cycle also reads and writes that many KiB of memory (a cache
        line in every 64 bytes), as a long convolution's jobs do: what this machine charges
        for memory at sound-card pace against rendering back to back. */
    void SessionReference (benchmark::State& state)
    {
        const auto numInstances = static_cast<int> (state.range (0));
        const auto memoryKib = static_cast<size_t> (state.range (1));
        const auto seconds = benchRunSeconds();

        for (auto _ : state)
        {
            std::vector<float> work (blockSize * 2, 0.25f);
            std::vector<float> memory (memoryKib * 256, 1.0f);
            const auto threadsBefore = ProcessThreads::read();

            const auto cycle = [&] (size_t)
            {
                for (int i = 0; i < numInstances; ++i)
                    for (int pass = 0; pass < 48; ++pass)
                        for (auto& sample : work)
                            sample = sample * 0.999f + 0.0001f * std::sin (sample);

                for (size_t i = 0; i < memory.size(); i += 16)
                    memory[i] = memory[i] * 0.999f + 0.001f;

                benchmark::DoNotOptimize (work.data());
                benchmark::DoNotOptimize (memory.data());
            };

            auto run = PacedRun::play (seconds, cycle);
            reportThreads (state, threadsBefore, ProcessThreads::read(), run.wall, run.audioCpu, run.cyclesCpu, run.audioThreadId);
            state.counters["fast_audio_cpu"] = backToBackCpu (seconds, cycle).audioCpu;
            run.report (state);
            state.SetIterationTime (run.wall);
        }
    }
}

BENCHMARK (SessionReference)
    ->ArgNames ({ "instances", "kib" })
    ->Args ({ 1, 0 })
    ->Args ({ 32, 0 })
    ->Args ({ 1, 1024 })
    ->Args ({ 1, 4096 })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);
BENCHMARK (SessionPassThrough)->Arg (1)->Arg (32)->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK (Session)
    ->Args ({ 1, 1, 0 })
    ->Args ({ 1, 0, 0 })
    ->Args ({ 1, 0, 1 })
    ->Args ({ 4, 4, 0 })
    ->Args ({ 8, 8, 0 })
    ->Args ({ 32, 32, 0 })
    ->Args ({ 32, 4, 0 })
    ->Args ({ 32, 0, 0 })
    ->Args ({ 32, 0, 1 })
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);
