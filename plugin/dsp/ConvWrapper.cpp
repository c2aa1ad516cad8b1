#include "ConvWrapper.h"

ConvWrapper::ConvWrapper (double rate, std::shared_ptr<BackgroundConvolutionPool> workers)
    : sampleRate (rate > 0.0 ? rate : 48000.0), pool (std::move (workers))
{
}

ConvWrapper::~ConvWrapper()
{
    // Jobs in flight are finished through the hooks while they are still ours; then no
    // worker can reach this convolver any more.
    reset();
    leavePool();
}

void ConvWrapper::leavePool()
{
    for (std::size_t s = 0; s < jobsInPool; ++s)
        pool->remove (jobs[s]);

    jobsInPool = 0;
}

bool ConvWrapper::load (const Partitioning& partitioning, const float* response, std::size_t length)
{
    reset();
    leavePool();

    if (! init (partitioning, response, length))
        return false;

    for (std::size_t s = 0; s < getNumStages(); ++s)
    {
        jobs[s].owner = this;
        jobs[s].stage = s;
        jobs[s].secondsPerBlock = static_cast<double> (getStageBlockSize (s)) / sampleRate;
        jobs[s].wake = getStageBlockSize (s) > largestJobWithoutWake ? BackgroundConvolutionPool::Wake::aSleepingWorker
                                                                    : BackgroundConvolutionPool::Wake::noOne;
        jobs[s].work = static_cast<std::int64_t> (getStageBlockSize (s));
        pool->add (jobs[s]);
        jobsInPool = s + 1;
    }

    return true;
}

ConvWrapper::Lateness ConvWrapper::getLateness() const noexcept
{
    return { jobsPosted.load (std::memory_order_relaxed),
             jobsDoneOnAudioThread.load (std::memory_order_relaxed),
             waitsForWorker.load (std::memory_order_relaxed) };
}

void ConvWrapper::startBackgroundProcessing (std::size_t stage)
{
    jobsPosted.fetch_add (1, std::memory_order_relaxed);
    pool->post (jobs[stage], jobs[stage].secondsPerBlock);
}

void ConvWrapper::waitForBackgroundProcessing (std::size_t stage)
{
    switch (pool->finish (jobs[stage]))
    {
        case BackgroundConvolutionPool::Finish::here:
            jobsDoneOnAudioThread.fetch_add (1, std::memory_order_relaxed);
            break;

        case BackgroundConvolutionPool::Finish::waitedForWorker:
            waitsForWorker.fetch_add (1, std::memory_order_relaxed);
            break;

        case BackgroundConvolutionPool::Finish::byWorker:
        case BackgroundConvolutionPool::Finish::notPosted:
            break;
    }
}
