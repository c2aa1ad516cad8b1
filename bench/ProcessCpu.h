#pragma once

/** The CPU time every thread of the process has used so far, in seconds (each system's
    version is in a folder of its own). */
double processCpuSeconds();
