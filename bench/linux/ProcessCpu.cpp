/*
 * Adds the user and system time that getrusage reports for the whole process, ended threads
 * included.
 */
#include "../ProcessCpu.h"

#include <sys/resource.h>

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + 1.0e-6 * static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}
