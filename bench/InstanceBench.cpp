// What many instances cost: N plug-in instances created and prepared (48 kHz, 512
// samples) in one process, as a host opens a session with the plug-in on N tracks. The
// wall time and the growth of resident memory, beside one generation of the reverb
// tails in the same run (the largest single piece of work an instance's preparation
// can ask for) as the reference.
#include <PluginProcessor.h>
#include <ReverbTails.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <unistd.h>

namespace
{
    double residentMegabytes()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

    void InstancesCreatedAndPrepared (benchmark::State& state)
    {
        const auto count = static_cast<int> (state.range (0));
        double seconds = 0.0, megabytes = 0.0;

        for (auto _ : state)
        {
            const auto before = residentMegabytes();
            const auto start = std::chrono::steady_clock::now();
            std::vector<std::unique_ptr<zavida::ZavidaAudioProcessor>> instances;

            for (int i = 0; i < count; ++i)
            {
                instances.push_back (std::make_unique<zavida::ZavidaAudioProcessor>());
                instances.back()->prepareToPlay (48000.0, 512);
            }

            seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            megabytes = residentMegabytes() - before;
            state.PauseTiming();
            instances.clear();
            state.ResumeTiming();
        }

        state.counters["seconds"] = seconds;
        state.counters["rss_growth_mb"] = megabytes;
        state.counters["mb_per_instance"] = megabytes / count;
    }

    void ReferenceOneTailGeneration (benchmark::State& state)
    {
        ReverbTails::Set tails;

        for (auto _ : state)
        {
            ReverbTails::generate (48000.0, tails);
            benchmark::DoNotOptimize (tails[9].getReadPointer (0));
        }
    }
}

BENCHMARK (ReferenceOneTailGeneration)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (InstancesCreatedAndPrepared)->Arg (1)->Arg (8)->Arg (32)->Unit (benchmark::kMillisecond)->Iterations (1)->UseRealTime();
