#pragma once

#include <time.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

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

/** The value below which the given fraction of the values lie (0 for none). */
inline double percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;

    const auto index = static_cast<size_t> (fraction * static_cast<double> (values.size() - 1));
    std::nth_element (values.begin(), values.begin() + static_cast<std::ptrdiff_t> (index), values.end());
    return values[index];
}
