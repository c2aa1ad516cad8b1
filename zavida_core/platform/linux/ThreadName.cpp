/*
 * Hands the name to pthreads, which refuses more than 15 bytes.
 */
#include <pthread.h>

namespace zavida::platform
{
    void nameCurrentThread (const char* name) noexcept
    {
        pthread_setname_np (pthread_self(), name);
    }
}
