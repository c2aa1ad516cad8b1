#include "BackgroundConvolutionPool.h"

#include <zavida_core/platform/ThreadName.h>
#include <zavida_core/realtime/SharedWhileHeld.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <chrono>

#if JUCE_INTEL
 #include <immintrin.h>
#endif

namespace
{
    void pauseBriefly() noexcept
    {
       #if JUCE_INTEL
        _mm_pause();
       #endif
    }

    std::int64_t steadyNanoseconds() noexcept
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }
}

std::shared_ptr<BackgroundConvolutionPool> BackgroundConvolutionPool::getShared()
{
    return zavida::SharedWhileHeld<BackgroundConvolutionPool>::get ([]
    {
        return std::make_shared<BackgroundConvolutionPool> (workersForThisMachine());
    });
}

int BackgroundConvolutionPool::workersForThisMachine() noexcept
{
    // A host's audio thread has a core of its own; the workers share the others, and more
    // than four would only take turns at the memory the responses stream from.
    const auto cores = static_cast<int> (std::thread::hardware_concurrency());
    return std::clamp (cores - 1, 1, 4);
}

BackgroundConvolutionPool::BackgroundConvolutionPool (int numWorkers)
{
    pending.reserve (256);

    for (int i = 0; i < std::max (1, numWorkers); ++i)
        workers.emplace_back ([this] { work(); });
}

BackgroundConvolutionPool::~BackgroundConvolutionPool()
{
    quitting.store (true, std::memory_order_seq_cst);

    for (size_t i = 0; i < workers.size(); ++i)
        wakeUp.post();

    for (auto& worker : workers)
        worker.join();
}

void BackgroundConvolutionPool::add (Job& job)
{
    job.state.store (idle, std::memory_order_relaxed);
    job.queued.store (false, std::memory_order_relaxed);

    const std::lock_guard<std::mutex> guard (takeLock);
    pending.reserve (pending.size() + 1);
}

void BackgroundConvolutionPool::remove (Job& job)
{
    {
        const std::lock_guard<std::mutex> guard (takeLock);

        // Its owner no longer posts it: once the list is collected it can only be here.
        collectPosted();
        pending.erase (std::remove (pending.begin(), pending.end(), &job), pending.end());
        pendingWorthAWake.store (pendingHasJobWorthAWake(), std::memory_order_seq_cst);
    }

    // Other jobs just moved from the posted list, where a worker about to sleep looks, to
    // the pending one: one that asked for a wake must still get it.
    if (pendingWorthAWake.load (std::memory_order_seq_cst))
        wakeOneWorker();

    // a worker that took it before it left the list finishes it first
    while (job.state.load (std::memory_order_acquire) == running)
        std::this_thread::yield();
}

void BackgroundConvolutionPool::post (Job& job, double secondsUntilDue) noexcept
{
    job.dueNs.store (steadyNanoseconds() + static_cast<std::int64_t> (secondsUntilDue * 1.0e9), std::memory_order_relaxed);
    job.state.store (posted, std::memory_order_seq_cst);

    if (! job.queued.exchange (true, std::memory_order_seq_cst))
    {
        auto* head = postedList.load (std::memory_order_relaxed);

        do
            job.nextPosted = head;
        while (! postedList.compare_exchange_weak (head, &job, std::memory_order_seq_cst, std::memory_order_relaxed));
    }

    if (job.wake == Wake::aSleepingWorker
        || workWithoutWake.fetch_add (job.work, std::memory_order_relaxed) + job.work > workWithoutWakeLimit)
        wakeOneWorker();
}

BackgroundConvolutionPool::Finish BackgroundConvolutionPool::finish (Job& job) noexcept
{
    auto expected = static_cast<int> (posted);

    if (job.state.compare_exchange_strong (expected, running, std::memory_order_acq_rel))
    {
        // Not started, perhaps never would be in time: doing it here costs one job, where
        // waiting could cost a scheduler's whole time slice. A worker that meets it later
        // finds it no longer posted and passes it by.
        job.run();
        job.state.store (idle, std::memory_order_release);
        return Finish::here;
    }

    if (expected == idle)
        return Finish::notPosted;

    auto result = Finish::byWorker;

    if (expected == running)
    {
        result = Finish::waitedForWorker;

        while (job.state.load (std::memory_order_acquire) == running)
            pauseBriefly();
    }

    job.state.store (idle, std::memory_order_release);
    return result;
}

void BackgroundConvolutionPool::wakeOneWorker() noexcept
{
    // Each post of the semaphore takes one sleeper's token, so no worker is woken twice.
    auto sleeping = sleepingWorkers.load (std::memory_order_seq_cst);

    while (sleeping > 0)
    {
        if (sleepingWorkers.compare_exchange_weak (sleeping, sleeping - 1, std::memory_order_seq_cst))
        {
            workWithoutWake.store (0, std::memory_order_relaxed);
            wakeUp.post();
            return;
        }
    }
}

bool BackgroundConvolutionPool::pendingHasJobWorthAWake() const noexcept
{
    return std::any_of (pending.begin(), pending.end(), [] (const Job* job) { return job->wake == Wake::aSleepingWorker; });
}

bool BackgroundConvolutionPool::cancelOwnSleep() noexcept
{
    auto sleeping = sleepingWorkers.load (std::memory_order_seq_cst);

    while (sleeping > 0)
        if (sleepingWorkers.compare_exchange_weak (sleeping, sleeping - 1, std::memory_order_seq_cst))
            return true;

    // a poster took the token and posted the semaphore for it
    return false;
}

void BackgroundConvolutionPool::collectPosted()
{
    // every job posted so far is now in the pending list
    workWithoutWake.exchange (0, std::memory_order_acq_rel);

    for (auto* job = postedList.exchange (nullptr, std::memory_order_acquire); job != nullptr;)
    {
        auto* next = job->nextPosted;
        pending.push_back (job);
        job = next;
    }
}

BackgroundConvolutionPool::Job* BackgroundConvolutionPool::takeDueFirst()
{
    const std::lock_guard<std::mutex> guard (takeLock);
    collectPosted();
    pendingWorthAWake.store (false, std::memory_order_seq_cst); // this worker goes through them

    for (;;)
    {
        Job* first = nullptr;

        for (auto it = pending.begin(); it != pending.end();)
        {
            auto* job = *it;

            if (job->state.load (std::memory_order_seq_cst) != posted)
            {
                // Finished on the audio thread meanwhile. Let the next post list it again,
                // unless that post has come already and found it still listed here.
                job->queued.store (false, std::memory_order_seq_cst);

                if (job->state.load (std::memory_order_seq_cst) != posted || job->queued.exchange (true, std::memory_order_seq_cst))
                {
                    it = pending.erase (it);
                    continue;
                }
            }

            if (first == nullptr || job->dueNs.load (std::memory_order_relaxed) < first->dueNs.load (std::memory_order_relaxed))
                first = job;

            ++it;
        }

        if (first == nullptr)
            return nullptr;

        pending.erase (std::find (pending.begin(), pending.end(), first));
        first->queued.store (false, std::memory_order_seq_cst);

        auto expected = static_cast<int> (posted);

        if (first->state.compare_exchange_strong (expected, running, std::memory_order_acq_rel))
        {
            // more work worth a wake-up waiting: a sleeping worker can take it (jobs posted
            // since the list was collected woke one themselves if they asked to)
            if (pendingHasJobWorthAWake())
                wakeOneWorker();

            return first;
        }

        // taken by the audio thread just now; if it has been posted again since, it is listed again
        if (first->state.load (std::memory_order_seq_cst) == posted && ! first->queued.exchange (true, std::memory_order_seq_cst))
            pending.push_back (first);
    }
}

void BackgroundConvolutionPool::work()
{
    zavida::platform::nameCurrentThread ("Background Conv");

    // Like the audio thread: without this, results computed here would depend on which
    // thread computed them, and denormals would slow them down.
    const juce::ScopedNoDenormals noDenormals;

    while (! quitting.load (std::memory_order_acquire))
    {
        if (auto* job = takeDueFirst())
        {
            job->run();
            job->state.store (finished, std::memory_order_release);
            continue;
        }

        sleepingWorkers.fetch_add (1, std::memory_order_seq_cst);

        // A job posted before the count went up found no sleeper to wake: look once more.
        const auto anythingPosted = postedList.load (std::memory_order_seq_cst) != nullptr
                                    || pendingWorthAWake.load (std::memory_order_seq_cst);

        if ((anythingPosted || quitting.load (std::memory_order_seq_cst)) && cancelOwnSleep())
            continue;

        wakeUp.wait();
    }
}
