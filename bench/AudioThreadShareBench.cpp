// The most convolution work the audio thread can have in one call: no worker ever comes
// (the pool's one worker is held by a job of the bench's own, as a starved core would
// hold it), so every step of every stage's job falls to the calling thread, and is done
// in shares over the blocks before it is due ("sliced", the plug-in's way), or whole
// when due (the convolver's own synchronous hooks: the same work as a whole job done on
// the audio thread at its due). One channel of the reverb's convolver with its longest
// tail (5 s), white noise in, calls of a fixed size back to back.
//
// Counters, each call's thread CPU time in microseconds: "max_us", "p999_us", "p99_us",
// "p50_us"; and "max_frac", the worst as a fraction of the call's duration. CPU time,
// not wall time: a preempted call's wait is the machine's, not the work's.
//
// Arguments: engine (0 sliced, 1 whole), call size in samples, sample rate in kHz (at 192
// the tail is long enough to take a stage of 65536 samples too, whose transforms of
// 131072 points are the largest steps there are).
#include "../tests/convolution/DecayingNoise.h"
#include "BenchTiming.h"

#include <BackgroundConvolutionPool.h>
#include <ConvWrapper.h>
#include <Convolver.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    /** Holds a pool's worker for as long as it lives. */
    class HeldWorker
    {
    public:
        explicit HeldWorker (std::shared_ptr<BackgroundConvolutionPool> p) : pool (std::move (p))
        {
            pool->add (job);
            pool->post (job, 0.0);

            while (! job.started)
                std::this_thread::yield();
        }

        ~HeldWorker()
        {
            job.released = true;
            pool->finish (job);
            pool->remove (job);
        }

    private:
        struct Holding : BackgroundConvolutionPool::Job
        {
            void runStep (std::size_t) noexcept override
            {
                started = true;

                while (! released)
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }

            std::atomic<bool> started { false }, released { false };
        };

        std::shared_ptr<BackgroundConvolutionPool> pool;
        Holding job;
    };

    template <typename Convolver>
    std::vector<double> callTimes (Convolver& convolver, std::size_t callSize, std::size_t periods)
    {
        const auto input = decayingNoise (callSize, 3, 0.0f);
        std::vector<float> output (callSize);
        const auto calls = periods * convolver.getPeriod() / callSize;
        std::vector<double> times;
        times.reserve (calls);

        for (std::size_t i = 0; i < calls; ++i)
        {
            const auto start = threadCpuSeconds();
            convolver.process (input.data(), output.data(), callSize);
            times.push_back (threadCpuSeconds() - start);
        }

        return times;
    }

    void BM_AudioThreadShare (benchmark::State& state)
    {
        const auto sliced = state.range (0) == 0;
        const auto callSize = static_cast<std::size_t> (state.range (1));
        const auto sampleRate = 1000.0 * static_cast<double> (state.range (2));
        const auto response = decayingNoise (static_cast<std::size_t> (5.0 * sampleRate), 5, 6.0f);
        const auto partitioning = Convolver::partitioningFor (response.size());

        for (auto _ : state)
        {
            std::vector<double> times;

            if (sliced)
            {
                auto pool = std::make_shared<BackgroundConvolutionPool> (1);
                const HeldWorker held (pool);
                ConvWrapper convolver (sampleRate, pool);
                convolver.load (partitioning, response.data(), response.size());
                times = callTimes (convolver, callSize, 4);
            }
            else
            {
                fftconvolver::TwoStageFFTConvolver convolver;
                convolver.init (partitioning, response.data(), response.size());
                times = callTimes (convolver, callSize, 4);
            }

            const auto duration = static_cast<double> (callSize) / sampleRate;
            const auto worst = *std::max_element (times.begin(), times.end());
            state.counters["max_us"] = worst * 1.0e6;
            state.counters["p999_us"] = percentile (times, 0.999) * 1.0e6;
            state.counters["p99_us"] = percentile (times, 0.99) * 1.0e6;
            state.counters["p50_us"] = percentile (times, 0.5) * 1.0e6;
            state.counters["max_frac"] = worst / duration;
        }

        state.SetLabel (std::string (sliced ? "sliced" : "whole") + ", " + std::to_string (callSize) + " samples, "
                        + std::to_string (state.range (2)) + " kHz");
    }
}

BENCHMARK (BM_AudioThreadShare)
    ->ArgsProduct ({ { 0, 1 }, { 64, 128, 512 }, { 48, 192 } })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
