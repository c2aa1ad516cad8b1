#pragma once

namespace zavida::platform
{
    /** Names the calling thread as the system's tools show it (a debugger, a profiler, the
        task list): at most 15 characters, which is all Linux keeps. */
    void nameCurrentThread (const char* name) noexcept;
}
