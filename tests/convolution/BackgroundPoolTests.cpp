#include "../AllocationCounter.h"
#include "../ThreadWakes.h"
#include "DecayingNoise.h"

#include <ConvWrapper.h>
#include <Convolver.h>

#include <gtest/gtest.h>


#include <array>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

namespace background_pool_tests
{
namespace
{
    using Partitioning = fftconvolver::TwoStageFFTConvolver::Partitioning;

    // this file's signals decay a little faster than the convolution tests' own
    constexpr float poolDecay = 3.0f;

    /** How a test's audio thread paces itself against the pool. */
    enum class Pace
    {
        asFastAsPossible, // jobs come due before a worker could start them: the caller does them
        realTime,         // a block's duration between blocks: the workers are early
        jittery           // either, at random: the caller and the workers race for jobs
    };

    template <typename Convolver>
    std::vector<float> render (Convolver& convolver, const std::vector<float>& input, Pace pace, unsigned seed)
    {
        std::vector<float> output (input.size());
        // the same blocks at every pace: the head's rounding depends on where blocks end
        std::mt19937 random (seed), jitter (seed + 1);
        std::uniform_int_distribution<std::size_t> blockSize (1, 700);

        for (std::size_t pos = 0; pos < input.size();)
        {
            const auto len = std::min (input.size() - pos, blockSize (random));
            convolver.process (input.data() + pos, output.data() + pos, len);
            pos += len;

            if (pace == Pace::realTime || (pace == Pace::jittery && jitter() % 3 == 0))
                std::this_thread::sleep_for (std::chrono::microseconds (static_cast<long> (len * 1000000 / 48000)));
        }

        return output;
    }

    /** The workers' threads: id and context switches so far. */
    std::map<int, long> workerContextSwitches()
    {
        return wakesOfThreadsNamed ("Background Conv").value_or (std::map<int, long> {});
    }
}

TEST (BackgroundConvolutionPool, ResultsAreTheSameWhicheverThreadComputesThem)
{
    // Three audio threads share a pool of two workers: one early, one late, one racing.
    const auto partitioning = Partitioning::of (64, { 256, 1024, 4096, 16384 });
    auto pool = std::make_shared<BackgroundConvolutionPool> (2);

    const auto check = [&] (Pace pace, unsigned seed)
    {
        // as on the audio thread and the workers
        const juce::ScopedNoDenormals noDenormals;
        const auto ir = decayingNoise (60000, seed, poolDecay);
        const auto input = decayingNoise (48000 + seed * 1000, seed + 100, poolDecay);

        fftconvolver::TwoStageFFTConvolver alone;
        ASSERT_TRUE (alone.init (partitioning, ir.data(), ir.size()));
        const auto expected = render (alone, input, Pace::asFastAsPossible, seed);

        ConvWrapper pooled (48000.0, pool);
        ASSERT_TRUE (pooled.load (partitioning, ir.data(), ir.size()));
        EXPECT_EQ (render (pooled, input, pace, seed), expected);

        EXPECT_GT (pooled.getLateness().jobs, 0u);
    };

    std::thread early ([&] { check (Pace::realTime, 1); });
    std::thread racing ([&] { check (Pace::jittery, 2); });
    check (Pace::asFastAsPossible, 3);
    early.join();
    racing.join();
}

TEST (BackgroundConvolutionPool, WorkersAreSharedAndSleepWithoutWork)
{
    if (! wakesOfThreadsNamed ("Background Conv").has_value())
        GTEST_SKIP() << "this system does not say how often a thread woke";

    const auto ir = decayingNoise (48000, 7, poolDecay);
    const auto input = decayingNoise (20000, 8, poolDecay);
    const auto threadsBefore = workerContextSwitches().size();

    {
        // Many instances' convolvers, one pool: its size depends on the machine alone.
        std::vector<std::unique_ptr<Convolver>> convolvers;
        juce::AudioBuffer<float> response (2, static_cast<int> (ir.size()));
        response.copyFrom (0, 0, ir.data(), static_cast<int> (ir.size()));
        response.copyFrom (1, 0, ir.data(), static_cast<int> (ir.size()));

        for (int i = 0; i < 32; ++i)
        {
            convolvers.push_back (std::make_unique<Convolver>());
            convolvers.back()->prepare ({ 48000.0, 512, 2 });
            convolvers.back()->loadIr (response);
        }

        EXPECT_EQ (workerContextSwitches().size(), static_cast<size_t> (BackgroundConvolutionPool::workersForThisMachine()));

        juce::AudioBuffer<float> block (2, 512);

        for (int b = 0; b < 40; ++b)
        {
            for (auto& convolver : convolvers)
            {
                block.copyFrom (0, 0, input.data() + b * 256, 512);
                block.copyFrom (1, 0, input.data() + b * 256, 512);
                convolver->process (block);
            }
        }

        // Nothing posted any more: the workers finish what they have (slowly in the sanitizer
        // builds: the first stillness of 200 ms is waited for), then sleep for good.
        auto settled = workerContextSwitches();

        for (int waited = 0; waited < 10000; waited += 200)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (200));
            const auto now = workerContextSwitches();

            if (now == settled)
                break;

            settled = now;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        EXPECT_EQ (workerContextSwitches(), settled) << "an idle worker woke up";
    }

    // the last user gone, the workers are gone too (unless a user from before holds them)
    if (threadsBefore == 0)
    {
        EXPECT_TRUE (workerContextSwitches().empty());
    }
}

TEST (BackgroundConvolutionPool, OnlyWorkWorthAWakeWakesASleepingWorker)
{
    if (! wakesOfThreadsNamed ("Background Conv").has_value())
        GTEST_SKIP() << "this system does not say how often a thread woke";

    const auto before = workerContextSwitches();
    auto pool = std::make_shared<BackgroundConvolutionPool> (1);

    const auto ownWorker = [&]
    {
        for (const auto& [id, switches] : workerContextSwitches())
            if (before.count (id) == 0)
                return std::optional<std::pair<int, long>> ({ id, switches });

        return std::optional<std::pair<int, long>>();
    };

    // the new pool's worker, once it waits with nothing to do
    const auto asleep = [&]
    {
        auto last = ownWorker();

        for (int waited = 0; waited < 10000; waited += 100)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            const auto now = ownWorker();

            if (last.has_value() && now == last && isThreadWaiting (last->first))
                break;

            last = now;
        }

        return last;
    };

    // At a block's pace, so that a worker woken would have the time to take the jobs.
    const auto play = [&] (std::initializer_list<std::size_t> stages, std::size_t responseLength, std::size_t length)
    {
        const auto ir = decayingNoise (responseLength, 13, poolDecay);
        const auto input = decayingNoise (length, 14, poolDecay);
        ConvWrapper convolver (48000.0, pool);
        EXPECT_TRUE (convolver.load (Partitioning::of (64, stages), ir.data(), ir.size()));
        EXPECT_EQ (convolver.getNumStages(), stages.size());
        std::vector<float> output (input.size());

        for (std::size_t pos = 0; pos < input.size(); pos += 128)
        {
            convolver.process (input.data() + pos, output.data() + pos, std::min<std::size_t> (128, input.size() - pos));
            std::this_thread::sleep_for (std::chrono::microseconds (128 * 1000000 / 48000));
        }

        return convolver.getLateness();
    };

    const auto smallStages = { std::size_t { 256 }, ConvWrapper::largestJobWithoutWake };
    const auto smallResponse = 4 * ConvWrapper::largestJobWithoutWake;

    // small jobs whose work stays below a wake's worth: done where they fall
    auto sleeping = asleep();
    ASSERT_TRUE (sleeping.has_value() && isThreadWaiting (sleeping->first));
    const auto few = play (smallStages, smallResponse, 6144);
    EXPECT_GT (few.jobs, 20u);
    // (each stage's last post is still in flight)
    EXPECT_EQ (few.doneOnAudioThread + 2, few.jobs) << "a worker took a job it was not woken for";
    EXPECT_EQ (asleep(), sleeping) << "jobs too small for a wake-up woke the worker";

    // many of them together are worth one (counted once the worker waits again)
    sleeping = asleep();
    ASSERT_TRUE (sleeping.has_value());
    play (smallStages, smallResponse, 48000);
    EXPECT_GT (asleep()->second, sleeping->second) << "a wake's worth of small jobs left the worker asleep";

    // one large job is worth one by itself
    sleeping = asleep();
    ASSERT_TRUE (sleeping.has_value());
    play ({ 8 * ConvWrapper::largestJobWithoutWake }, 40000, 12000);
    EXPECT_GT (asleep()->second, sleeping->second) << "a large job left the worker asleep";
}

TEST (BackgroundConvolutionPool, WithoutWorkersTheAudioThreadDoesJobsInSharesBeforeTheyAreDue)
{
    // The pool's one worker is held by a job of its own, as a starved core would hold it:
    // every step of the convolver's jobs falls to the calling thread.
    struct Occupier : BackgroundConvolutionPool::Job
    {
        void runStep (std::size_t) noexcept override
        {
            started = true;

            while (! released)
                std::this_thread::yield();
        }

        std::atomic<bool> started { false }, released { false };
    };

    auto pool = std::make_shared<BackgroundConvolutionPool> (1);
    Occupier occupier;
    pool->add (occupier);
    pool->post (occupier, 0.0);

    while (! occupier.started)
        std::this_thread::yield();

    // a response that reaches the 8192-sample stage with many partitions
    const auto ir = decayingNoise (400000, 15, poolDecay);
    const auto input = decayingNoise (3 * 8192 + 5000, 16, poolDecay);
    const auto partitioning = Partitioning::of (64, { 256, 1024, 8192 });

    fftconvolver::TwoStageFFTConvolver alone;
    ASSERT_TRUE (alone.init (partitioning, ir.data(), ir.size()));
    std::vector<float> expected (input.size()), output (input.size());
    alone.process (input.data(), expected.data(), input.size());

    // Whole, a call at a boundary of all three stages would run every step of their jobs:
    // 4 + 6 + 14. A call of 512 holds two whole jobs of the 256-sample stage anyway.
    struct Case
    {
        std::size_t blockSize;
        std::uint64_t mostStepsInACall;
    };

    for (const auto [blockSize, mostSteps] : { Case { 64, 6 }, Case { 128, 6 }, Case { 512, 16 } })
    {
        SCOPED_TRACE ("block " + std::to_string (blockSize));
        ConvWrapper convolver (48000.0, pool);
        ASSERT_TRUE (convolver.load (partitioning, ir.data(), ir.size()));

        std::uint64_t mostInACall = 0, stepsBefore = 0;

        for (std::size_t pos = 0; pos < input.size(); pos += blockSize)
        {
            convolver.process (input.data() + pos, output.data() + pos, std::min (blockSize, input.size() - pos));
            const auto late = convolver.getLateness();
            const auto steps = late.stepsDoneAhead + late.stepsAtDue;
            mostInACall = std::max (mostInACall, steps - stepsBefore);
            stepsBefore = steps;
        }

        EXPECT_EQ (output, expected);

        // each stage's steps spread over the second half of its block, a share left for its due
        const auto late = convolver.getLateness();
        EXPECT_GT (late.stepsDoneAhead, 0u);
        EXPECT_EQ (late.doneOnAudioThread, late.jobs - convolver.getNumStages()) << "(each stage's last post is in flight)";
        EXPECT_LE (mostInACall, mostSteps);
    }

    occupier.released = true;
    pool->finish (occupier);
    pool->remove (occupier);
}

TEST (BackgroundConvolutionPool, OnceTheAudioThreadFinishesAJobNoWorkerStartsAnotherStepOfIt)
{
    // A worker that has just ended a step would mostly win the race for the next one, and
    // the finishing thread would wait through the rest of the job step by step.
    struct Steps : BackgroundConvolutionPool::Job
    {
        void runStep (std::size_t step) noexcept override
        {
            order[step] = next++;
            byWorker[step] = std::this_thread::get_id() != finisher;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (1);

            while (std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
        }

        std::thread::id finisher = std::this_thread::get_id();
        std::atomic<int> next { 0 };
        std::array<int, 100> order {};
        std::array<bool, 100> byWorker {};
    };

    auto pool = std::make_shared<BackgroundConvolutionPool> (1);
    Steps job;
    job.steps = job.order.size();
    pool->add (job);
    pool->post (job, 0.0);

    while (job.next == 0)
        std::this_thread::yield();

    const auto finished = pool->finish (job);

    // (the worker would have had to run all 100 ms of steps before this thread came)
    EXPECT_GT (finished.stepsRunHere, 0u);
    EXPECT_EQ (job.next, 100);

    int lastByWorker = -1, firstHere = 100;

    for (std::size_t step = 0; step < job.order.size(); ++step)
    {
        if (job.byWorker[step])
            lastByWorker = std::max (lastByWorker, job.order[step]);
        else
            firstHere = std::min (firstHere, job.order[step]);
    }

    EXPECT_LT (lastByWorker, firstHere) << "a worker started a step after the finishing thread had run one";
    pool->remove (job);
}

TEST (BackgroundConvolutionPool, DestroyingAConvolverWithJobsInFlightLeavesNothingRunning)
{
    auto pool = std::make_shared<BackgroundConvolutionPool> (1);
    const auto ir = decayingNoise (400000, 9, poolDecay);
    const auto input = decayingNoise (70000, 10, poolDecay);

    for (int round = 0; round < 20; ++round)
    {
        auto convolver = std::make_unique<ConvWrapper> (48000.0, pool);
        ASSERT_TRUE (convolver->load (Convolver::partitioningFor (ir.size()), ir.data(), ir.size()));
        std::vector<float> output (input.size());

        // stop at a different point each time: jobs posted, running or finished
        const auto length = static_cast<std::size_t> (16384 + round * 2311);
        convolver->process (input.data(), output.data(), length);
        convolver.reset();
    }
}

TEST (BackgroundConvolutionPool, PostingAndFinishingAllocateNothing)
{
    auto pool = std::make_shared<BackgroundConvolutionPool> (1);
    const auto ir = decayingNoise (100000, 11, poolDecay);
    const auto input = decayingNoise (50000, 12, poolDecay);
    ConvWrapper convolver (48000.0, pool);
    ASSERT_TRUE (convolver.load (Convolver::partitioningFor (ir.size()), ir.data(), ir.size()));
    std::vector<float> output (input.size());

    const ScopedAllocationCounter allocations;

    for (std::size_t pos = 0; pos < input.size(); pos += 128)
        convolver.process (input.data() + pos, output.data() + pos, std::min<std::size_t> (128, input.size() - pos));

    EXPECT_EQ (allocations.getCount(), 0u);
}
} // namespace background_pool_tests
