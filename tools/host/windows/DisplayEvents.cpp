#include "../DisplayEvents.h"

namespace dazeduv::host
{
    // A window's messages wait in the thread's message queue, which the loop sees whole.
    bool dispatchDisplayEventsReadAlready()
    {
        return false;
    }
}
