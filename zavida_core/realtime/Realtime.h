#pragma once

/** Marks a function the audio thread runs: it must not allocate, lock, wait or make a
    system call. In a build with the real-time sanitizer every call of such a function
    is checked at run time (and anything it calls); in other builds the mark is empty. */
#if defined(__has_feature)
 #if __has_feature(realtime_sanitizer)
  #define ZAVIDA_REALTIME_SANITIZER 1
 #endif
#endif

#if ZAVIDA_REALTIME_SANITIZER
 #include <sanitizer/rtsan_interface.h>
 #define ZAVIDA_NONBLOCKING [[clang::nonblocking]]
#else
 #define ZAVIDA_NONBLOCKING
#endif

namespace zavida
{
    /** For the few places where the audio thread may block because the host said it can
        wait (rendering offline): the checks of the real-time sanitizer are paused for the
        scope. Does nothing in other builds. */
    struct ScopedBlockingAllowed
    {
       #if ZAVIDA_REALTIME_SANITIZER
        ScopedBlockingAllowed() noexcept { __rtsan_disable(); }
        ~ScopedBlockingAllowed() noexcept { __rtsan_enable(); }
       #else
        ScopedBlockingAllowed() noexcept {}
       #endif

        ScopedBlockingAllowed (const ScopedBlockingAllowed&) = delete;
        ScopedBlockingAllowed& operator= (const ScopedBlockingAllowed&) = delete;
    };
}
