#include "../ThreadWakes.h"

// Windows counts a thread's context switches only in an undocumented system call, which
// Wine does not fill: the tests that read them are left to the other systems.
std::optional<std::map<int, long>> wakesOfThreadsNamed (const char*)
{
    return std::nullopt;
}

bool isThreadWaiting (int)
{
    return false;
}
