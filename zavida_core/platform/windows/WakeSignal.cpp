/*
 * Keeps the handle of a kernel semaphore in the object's own bytes. The count starts at zero, each
 * post adds one and each wait takes one, so posts made before a wait are kept.
 */
#include "WindowsHeaders.h"

#include <climits>
#include <cstring>

namespace zavida::platform
{
    namespace
    {
        static_assert (sizeof (HANDLE) <= 32, "the semaphore's handle must fit in WakeSignal");

        HANDLE& handleIn (unsigned char* storage) noexcept
        {
            return *reinterpret_cast<HANDLE*> (storage);
        }
    }

    WakeSignal::WakeSignal()
    {
        handleIn (native) = CreateSemaphoreW (nullptr, 0, LONG_MAX, nullptr);
    }

    WakeSignal::~WakeSignal()
    {
        // Null when the system could not create the semaphore.
        if (handleIn (native) != nullptr)
            CloseHandle (handleIn (native));
    }

    void WakeSignal::post() noexcept
    {
        ReleaseSemaphore (handleIn (native), 1, nullptr);
    }

    void WakeSignal::wait() noexcept
    {
        WaitForSingleObject (handleIn (native), INFINITE);
    }
}
