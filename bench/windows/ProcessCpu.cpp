/*
 * Adds the kernel and user time GetProcessTimes reports for the whole process.
 */
#include "../ProcessCpu.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

double processCpuSeconds()
{
    FILETIME created {}, exited {}, kernel {}, user {};
    GetProcessTimes (GetCurrentProcess(), &created, &exited, &kernel, &user);

    // The high half counts 2^32 units: high 1, low 0 gives about 429.5 seconds.
    const auto seconds = [] (const FILETIME& t)
    {
        // in units of 100 ns
        return static_cast<double> ((static_cast<unsigned long long> (t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1.0e-7;
    };

    return seconds (kernel) + seconds (user);
}
