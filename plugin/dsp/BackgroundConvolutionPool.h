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
    instances' small jobs): then they wake one together.

    A job is a sequence of steps, each claimed in turn by whichever thread comes for it:
    a worker, or the audio thread, which can help with a few steps of a job no worker has
    got to before it is due (help()), and which, when it needs the result (finish()),
    runs the steps still left itself, waiting only for a step a worker is in the middle
    of. So the audio thread never waits for more than one step, and never has to do a
    whole large job in one block if it helps in time. The result is the same to the bit
    whichever threads ran the steps. */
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

        /** Runs step 0, 1, ... of the job's current post, each once and in order, never two
            at once; each on a worker or on the thread that helps or finishes the job, with
            what the steps before wrote visible to it. */
        virtual void runStep (std::size_t step) noexcept = 0;

        /** Set before the job is added: whether its posts wake a sleeping worker, how much
            work a post is (in samples of its convolution block), and its number of steps. */
        Wake wake = Wake::aSleepingWorker;
        std::int64_t work = 0;
        std::size_t steps = 1;

    private:
        friend class BackgroundConvolutionPool;

        std::atomic<std::uint64_t> progress { 0 }; // the post, its steps done, posted, a step running
        std::atomic<int> workersHolding { 0 };     // workers that took it and may still look at it
        std::atomic<bool> queued { false };        // on the posted list or among the workers' pending jobs
        std::atomic<std::int64_t> dueNs { 0 };
        Job* nextPosted = nullptr;
    };

    /** How the last post of a job was finished. */
    struct Finish
    {
        enum How
        {
            byWorker,        // the workers had done every step left
            waitedForWorker, // it waited for a step a worker was in the middle of, and ran none
            here,            // steps no worker had started ran on the calling thread
            notPosted
        };

        How how = notPosted;
        std::size_t stepsRunHere = 0;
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

    /** Audio thread: runs up to maxSteps of the job's steps that no worker has run, here
        and now, and returns how many it ran. Stops at a step another thread holds. */
    std::size_t help (Job& job, std::size_t maxSteps) noexcept;

    /** Audio thread: the steps of the job's last post not yet done (0 once finished). */
    std::size_t stepsLeft (const Job& job) const noexcept;

    /** Audio thread: returns once every step of the job's last post has run. */
    Finish finish (Job& job) noexcept;

private:
    enum class Step
    {
        ran,
        runningElsewhere,
        noneLeft
    };

    static Step runNextStep (Job& job, std::uint64_t post, bool finishing) noexcept;
    static bool hasStepsLeft (const Job& job) noexcept;

    void work();
    Job* takeDueFirst (std::uint64_t& post);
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
