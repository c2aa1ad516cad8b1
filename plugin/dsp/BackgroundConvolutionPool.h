#pragma once

#include <zavida_core/platform/WakeSignal.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** The worker threads that compute the convolvers' later stages, one set for every
    instance in the process, sized from the processor's cores.

    A job is posted from the audio thread with the time it is due; the workers take the
    posted job that is due first. A worker with nothing to do sleeps on a semaphore until
    a job that is worth a wake-up is posted. Posting never waits: it marks the job, pushes
    it onto a lock-free list and, only when the job asks for it and a worker sleeps, posts
    the semaphore, which never blocks on any system (zavida::platform::WakeSignal). A job
    smaller than what waking a worker costs is posted without a wake: a worker that is up
    anyway takes it, else its caller does it when it needs the result, until such jobs
    posted since a worker last looked add up to more work than a wake costs (many
    instances' small jobs): then they wake one together. When the audio thread needs a job's result, a
    job no worker has started is run on the audio thread itself, and only a job a worker
    is in the middle of is waited for, by spinning for at most the rest of that job. The
    result is the same to the bit whichever thread computes it. */
class BackgroundConvolutionPool
{
public:
    /** Whether a post wakes a sleeping worker. */
    enum class Wake
    {
        aSleepingWorker,
        noOne // left for a worker that is up anyway, or for the caller's finish(), unless
              // the work posted so comes to more than workWithoutWakeLimit
    };

    /** Small jobs' work (in samples of their convolution blocks) posted without a wake
        since a worker last looked, beyond which one is woken for them all. */
    static constexpr std::int64_t workWithoutWakeLimit = 16384;

    /** A piece of work that is posted again and again, once per result. */
    class Job
    {
    public:
        virtual ~Job() = default;

        /** Runs on a worker or on the thread that finishes the job. */
        virtual void run() noexcept = 0;

        /** Set before the job is added: whether its posts wake a sleeping worker, and how
            much work a run is (in samples of its convolution block). */
        Wake wake = Wake::aSleepingWorker;
        std::int64_t work = 0;

    private:
        friend class BackgroundConvolutionPool;

        std::atomic<int> state { 0 };
        std::atomic<bool> queued { false };   // on the posted list or among the workers' pending jobs
        std::atomic<std::int64_t> dueNs { 0 };
        Job* nextPosted = nullptr;
    };

    /** How the last post of a job was finished. */
    enum class Finish
    {
        byWorker,       // the worker had finished it
        waitedForWorker, // a worker was in the middle of it
        here,           // no worker had started it: it ran on the calling thread
        notPosted
    };

    /** The process's pool, made when the first user asks and gone with the last. */
    static std::shared_ptr<BackgroundConvolutionPool> getShared();

    explicit BackgroundConvolutionPool (int numWorkers);
    ~BackgroundConvolutionPool();

    static int workersForThisMachine() noexcept;
    int getNumWorkers() const noexcept { return static_cast<int> (workers.size()); }

    /** Jobs are added before they are first posted and removed before they are
        destroyed; removing waits for a run in progress. Not on the audio thread. */
    void add (Job& job);
    void remove (Job& job);

    /** Audio thread: the job must be finished (or never posted) before it is posted again. */
    void post (Job& job, double secondsUntilDue) noexcept;

    /** Audio thread: returns once the job's last post has run. */
    Finish finish (Job& job) noexcept;

private:
    enum State : int
    {
        idle,
        posted,
        running,
        finished
    };

    void work();
    Job* takeDueFirst();
    void collectPosted();
    void wakeOneWorker() noexcept;
    bool pendingHasJobWorthAWake() const noexcept;
    bool cancelOwnSleep() noexcept;

    std::mutex takeLock; // the workers' pending list, and adding and removing
    std::vector<Job*> pending;
    std::atomic<Job*> postedList { nullptr };
    std::atomic<int> sleepingWorkers { 0 };
    std::atomic<std::int64_t> workWithoutWake { 0 };
    std::atomic<bool> pendingWorthAWake { false }; // left in the pending list by remove()
    std::atomic<bool> quitting { false };
    zavida::platform::WakeSignal wakeUp;
    std::vector<std::thread> workers;
};
