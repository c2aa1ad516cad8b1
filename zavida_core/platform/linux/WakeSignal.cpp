/*
 * Builds a POSIX semaphore with a count of zero in the object's own bytes; a post made before the
 * wait stays counted.
 */
#include <cerrno>
#include <new>
#include <semaphore.h>

namespace zavida::platform
{
    namespace
    {
        static_assert (sizeof (sem_t) <= 32 && alignof (sem_t) <= 8, "the semaphore must fit in WakeSignal");
    }

    WakeSignal::WakeSignal()
    {
        sem_init (new (native) sem_t, 0, 0);
    }

    WakeSignal::~WakeSignal()
    {
        sem_destroy (reinterpret_cast<sem_t*> (native));
    }

    void WakeSignal::post() noexcept
    {
        sem_post (reinterpret_cast<sem_t*> (native));
    }

    void WakeSignal::wait() noexcept
    {
        // A signal handler can interrupt the wait before anything was taken, so it starts again.
        while (sem_wait (reinterpret_cast<sem_t*> (native)) != 0 && errno == EINTR)
        {
        }
    }
}
