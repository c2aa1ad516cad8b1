#pragma once

#include <fftconvolver/TwoStageFFTConvolver.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

/** The two-stage convolver with its far tail on a worker thread, hooked up the way the
    plug-in does it: start raises a flag and wakes the worker; wait spins on the flag,
    which the worker lowers only once the job is done. Spinning on the flag rather than
    on a lock the worker takes matters: the worker may not have woken, let alone taken a
    lock, by the time the audio thread comes to wait. */
class WorkerThreadConvolver : public fftconvolver::TwoStageFFTConvolver
{
public:
    WorkerThreadConvolver() : worker ([this] { run(); }) {}

    ~WorkerThreadConvolver() override
    {
        reset(); // waits through our hook while it is still ours

        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }

        wakeUp.notify_one();
        worker.join();
    }

    /** Sleeps until the worker has no job. A benchmark runs the audio thread far faster
        than real time, which leaves the worker none of the block-long slack it has in a
        host; calling this between blocks gives it back without burning CPU. */
    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> lock (mutex);
        idle.wait (lock, [this] { return pending.load (std::memory_order_relaxed) == 0; });
    }

protected:
    void startBackgroundProcessing (std::size_t stage) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            pending.fetch_or (1u << stage, std::memory_order_release);
        }

        wakeUp.notify_one();
    }

    void waitForBackgroundProcessing (std::size_t stage) override
    {
        while ((pending.load (std::memory_order_acquire) & (1u << stage)) != 0)
            std::this_thread::yield();
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);

        for (;;)
        {
            wakeUp.wait (lock, [this] { return quit || pending.load (std::memory_order_relaxed) != 0; });

            if (quit)
                return;

            // the lowest stage first: its job is due soonest
            const auto jobs = pending.load (std::memory_order_acquire);
            std::size_t stage = 0;

            while ((jobs & (1u << stage)) == 0)
                ++stage;

            lock.unlock();
            doBackgroundProcessing (stage);
            lock.lock();
            pending.fetch_and (~(1u << stage), std::memory_order_release);
            idle.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wakeUp, idle;
    std::atomic<unsigned> pending { 0 }; // a bit per stage with a job
    bool quit = false;
    std::thread worker;
};
