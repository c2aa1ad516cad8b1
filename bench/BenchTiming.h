#pragma once

#include <time.h>

#include <algorithm>
#include <cstdlib>

/** How long a timed benchmark plays: DAZEDUV_BENCH_SECONDS, else 10 s (at least 0.5 s). */
inline double benchRunSeconds()
{
    if (const auto* text = std::getenv ("DAZEDUV_BENCH_SECONDS"))
        return std::max (0.5, std::atof (text));

    return 10.0;
}

/** The CPU time the calling thread has used so far, in seconds. */
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
}
