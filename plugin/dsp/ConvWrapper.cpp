/*
 * Connects a staged convolver to a shared pool of workers. load registers one job per stage;
 * during processing the hooks post a job, help with it from half its block on, and finish it when
 * due. Jobs point back to this object, so they have to leave the pool before they are refilled or
 * destroyed.
 */
#include "ConvWrapper.h"

// A rate of zero or below becomes 48000, because load divides by it.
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
    // Old jobs are finished and withdrawn before init replaces what they work on. If init fails,
    // no job is left in the pool.
    reset();
    leavePool();

    if (! init (partitioning, response, length))
        return false;

    for (std::size_t s = 0; s < getNumStages(); ++s)
    {
        jobs[s].owner = this;
        jobs[s].stage = s;
        jobs[s].secondsPerBlock = static_cast<double> (getStageBlockSize (s)) / sampleRate;
        // With stages of 256, 1024 and 8192, only the last wakes a worker when posted.
        jobs[s].wake = getStageBlockSize (s) > largestJobWithoutWake ? BackgroundConvolutionPool::Wake::aSleepingWorker
                                                                    : BackgroundConvolutionPool::Wake::noOne;
        jobs[s].work = static_cast<std::int64_t> (getStageBlockSize (s));
        jobs[s].steps = getNumBackgroundSteps (s);
        pool->add (jobs[s]);
        // Counted after each add, so leavePool removes exactly the jobs that were added.
        jobsInPool = s + 1;
    }

    return true;
}

ConvWrapper::Lateness ConvWrapper::getLateness() const noexcept
{
    return { jobsPosted.load (std::memory_order_relaxed),
             jobsDoneOnAudioThread.load (std::memory_order_relaxed),
             waitsForWorker.load (std::memory_order_relaxed),
             stepsDoneAhead.load (std::memory_order_relaxed),
             stepsAtDue.load (std::memory_order_relaxed) };
}

void ConvWrapper::startBackgroundProcessing (std::size_t stage)
{
    jobsPosted.fetch_add (1, std::memory_order_relaxed);
    // Help is noted per post, so the mark of the previous block's job must go first.
    helpedWithPost[stage] = false;
    pool->post (jobs[stage], jobs[stage].secondsPerBlock);
}

void ConvWrapper::waitForBackgroundProcessing (std::size_t stage)
{
    const auto finished = pool->finish (jobs[stage]);

    if (finished.stepsRunHere > 0)
        stepsAtDue.fetch_add (finished.stepsRunHere, std::memory_order_relaxed);

    // A job helped with earlier counts as done here even if a worker was also waited for, so none
    // is counted twice.
    if (finished.how == BackgroundConvolutionPool::Finish::here || helpedWithPost[stage])
        jobsDoneOnAudioThread.fetch_add (1, std::memory_order_relaxed);
    else if (finished.how == BackgroundConvolutionPool::Finish::waitedForWorker)
        waitsForWorker.fetch_add (1, std::memory_order_relaxed);
}

void ConvWrapper::backgroundProcessingIsDueIn (std::size_t stage, std::size_t samplesUntilDue, std::size_t samplesThisCall)
{
    if (samplesThisCall == 0 || samplesUntilDue > helpFromSamplesUntilDue (getStageBlockSize (stage)))
        return;

    const auto left = pool->stepsLeft (jobs[stage]);

    if (left == 0)
        return;

    // this call and the ones until the job is due (the last of them finishes it) share
    // what is left
    const auto callsLeft = 1 + (samplesUntilDue + samplesThisCall - 1) / samplesThisCall;
    // With 10 steps left, 300 samples to go and 128 per call, there are 4 calls left and this one
    // runs 2.
    const auto share = left / callsLeft;

    // Fewer steps than calls are left: a later call, or the one at the due, does them.
    if (share == 0)
        return;

    if (const auto ran = pool->help (jobs[stage], share); ran > 0)
    {
        stepsDoneAhead.fetch_add (ran, std::memory_order_relaxed);
        helpedWithPost[stage] = true;
    }
}
