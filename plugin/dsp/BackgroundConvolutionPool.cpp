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

    // A job's progress in one word, so that a step is claimed with one compare-and-swap:
    // which post it belongs to (the high half), how many of that post's steps are done,
    // whether the post is still to be finished, whether the thread that needs it is
    // finishing it (workers then start no further step), and whether a thread is in a
    // step now.
    constexpr std::uint64_t stepRunning = 1, postedFlag = 2, finishingFlag = 4, oneStepDone = 8;
    constexpr int postShift = 32;

    std::uint64_t postOf (std::uint64_t progress) noexcept { return progress >> postShift; }
    std::uint64_t stepsDoneOf (std::uint64_t progress) noexcept { return (progress & 0xffffffffu) >> 3; }
    bool isPosted (std::uint64_t progress) noexcept { return (progress & postedFlag) != 0; }
    bool isFinishing (std::uint64_t progress) noexcept { return (progress & finishingFlag) != 0; }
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
    job.progress.store (0, std::memory_order_relaxed);
    job.workersHolding.store (0, std::memory_order_relaxed);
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

    // a worker that took it before it left the list lets go of it first (its owner has
    // finished its last post, so that worker has no step of it left to run)
    while (job.workersHolding.load (std::memory_order_acquire) > 0)
        std::this_thread::yield();
}

void BackgroundConvolutionPool::post (Job& job, double secondsUntilDue) noexcept
{
    // the last post has been finished: only this thread changes the word now
    const auto lastPost = postOf (job.progress.load (std::memory_order_relaxed));
    job.dueNs.store (steadyNanoseconds() + static_cast<std::int64_t> (secondsUntilDue * 1.0e9), std::memory_order_relaxed);
    job.progress.store (((lastPost + 1) << postShift) | postedFlag, std::memory_order_seq_cst);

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

BackgroundConvolutionPool::Step BackgroundConvolutionPool::runNextStep (Job& job, std::uint64_t post, bool finishing) noexcept
{
    auto progress = job.progress.load (std::memory_order_acquire);

    if (postOf (progress) != post || ! isPosted (progress) || stepsDoneOf (progress) >= job.steps
        || (isFinishing (progress) && ! finishing))
        return Step::noneLeft;

    // taking the step also takes what the thread that ran the one before wrote
    if ((progress & stepRunning) != 0
        || ! job.progress.compare_exchange_strong (progress, progress | stepRunning, std::memory_order_acq_rel, std::memory_order_relaxed))
        return Step::runningElsewhere;

    job.runStep (static_cast<std::size_t> (stepsDoneOf (progress)));

    // (the finishing flag may have been raised meanwhile: it stays)
    job.progress.fetch_add (oneStepDone - stepRunning, std::memory_order_release);
    return Step::ran;
}

bool BackgroundConvolutionPool::hasStepsLeft (const Job& job) noexcept
{
    const auto progress = job.progress.load (std::memory_order_seq_cst);
    return isPosted (progress) && ! isFinishing (progress) && stepsDoneOf (progress) < job.steps;
}

std::size_t BackgroundConvolutionPool::help (Job& job, std::size_t maxSteps) noexcept
{
    const auto post = postOf (job.progress.load (std::memory_order_relaxed));
    std::size_t ran = 0;

    while (ran < maxSteps && runNextStep (job, post, false) == Step::ran)
        ++ran;

    return ran;
}

std::size_t BackgroundConvolutionPool::stepsLeft (const Job& job) const noexcept
{
    const auto progress = job.progress.load (std::memory_order_acquire);

    if (! isPosted (progress))
        return 0;

    return job.steps - std::min<std::size_t> (job.steps, static_cast<std::size_t> (stepsDoneOf (progress)));
}

BackgroundConvolutionPool::Finish BackgroundConvolutionPool::finish (Job& job) noexcept
{
    const auto post = job.progress.load (std::memory_order_acquire);

    if (! isPosted (post))
        return {};

    // Steps no worker has started, perhaps never would in time: running them here costs
    // no more than they are, where waiting could cost a scheduler's whole time slice. From
    // here on no worker starts a step of it, so only a step a worker is in already is
    // waited for (a worker that had just ended one would otherwise mostly win the race for
    // the next, and this thread would wait through the rest of the job).
    job.progress.fetch_or (finishingFlag, std::memory_order_acq_rel);
    std::size_t ranHere = 0;
    bool waited = false;

    for (;;)
    {
        const auto step = runNextStep (job, postOf (post), true);

        if (step == Step::noneLeft)
            break;

        if (step == Step::ran)
        {
            ++ranHere;
        }
        else
        {
            waited = true;
            pauseBriefly();
        }
    }

    // every step done, so no other thread changes the word any more
    job.progress.store (postOf (post) << postShift, std::memory_order_release);
    return { ranHere > 0 ? Finish::here : waited ? Finish::waitedForWorker : Finish::byWorker, ranHere };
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

BackgroundConvolutionPool::Job* BackgroundConvolutionPool::takeDueFirst (std::uint64_t& post)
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

            if (! hasStepsLeft (*job))
            {
                // Finished on the audio thread meanwhile. Let the next post list it again,
                // unless that post has come already and found it still listed here.
                job->queued.store (false, std::memory_order_seq_cst);

                if (! hasStepsLeft (*job) || job->queued.exchange (true, std::memory_order_seq_cst))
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

        // A post from now on lists the job again itself; one made before this point is
        // the post read here.
        const auto progress = first->progress.load (std::memory_order_seq_cst);

        if (isPosted (progress) && ! isFinishing (progress) && stepsDoneOf (progress) < first->steps)
        {
            // taken under the lock, so a removal that follows waits for this worker
            first->workersHolding.fetch_add (1, std::memory_order_relaxed);
            post = postOf (progress);

            // more work worth a wake-up waiting: a sleeping worker can take it (jobs posted
            // since the list was collected woke one themselves if they asked to)
            if (pendingHasJobWorthAWake())
                wakeOneWorker();

            return first;
        }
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
        std::uint64_t post = 0;

        if (auto* job = takeDueFirst (post))
        {
            // step after step, until none is left: the audio thread may take some of them
            for (int waits = 0;;)
            {
                const auto step = runNextStep (*job, post, false);

                if (step == Step::noneLeft)
                    break;

                if (step == Step::ran)
                    waits = 0;
                else if (++waits < 100)
                    pauseBriefly();
                else
                    std::this_thread::yield(); // the audio thread is in a step and lost its core: give it back
            }

            job->workersHolding.fetch_sub (1, std::memory_order_release);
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
