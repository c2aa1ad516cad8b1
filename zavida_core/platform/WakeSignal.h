#pragma once

#include <cstddef>

namespace zavida::platform
{
    /** Wakes a sleeping thread from any other thread, the audio thread included: a
        counting semaphore whose post() never blocks, allocates or takes a lock. On Linux
        it is a POSIX semaphore (sem_post is an atomic increment, and a futex wake only
        when a thread sleeps on it; POSIX allows it even in a signal handler). On Windows
        it is a kernel semaphore (ReleaseSemaphore returns at once, whoever waits). */
    class WakeSignal
    {
    public:
        WakeSignal();
        ~WakeSignal();

        WakeSignal (const WakeSignal&) = delete;
        WakeSignal& operator= (const WakeSignal&) = delete;

        /** One more waiter may pass. Any thread; never blocks. */
        void post() noexcept;

        /** Sleeps until the signal has been posted once more than it was waited for. */
        void wait() noexcept;

    private:
        // the system's semaphore, in place: no allocation, nothing of the system's headers here
        alignas (8) unsigned char native[32];
    };
}
