#pragma once

#include <cstddef>

/** Counts the heap calls (the whole malloc family, and operator new through it) that the
    current thread makes while an instance lives.

    In the build with the real-time sanitizer the scope is a real-time context instead:
    any heap call, lock, wait or system call in it is reported there and ends the test,
    and the count stays 0. A scope that only counts is no real-time context there. */
class ScopedAllocationCounter
{
public:
    struct Options
    {
        /** Off around a host's own code, which may lock as it likes. */
        bool realtimeContext = true;

        /** When set, only heap calls with code of the loaded library whose path ends in
            this name on the stack are counted: those of a plug-in a host runs in this
            process, not the host's own. */
        const char* onlyFromLibrary = nullptr;
    };

    ScopedAllocationCounter();
    explicit ScopedAllocationCounter (Options options);
    ~ScopedAllocationCounter();

    std::size_t getCount() const;

    /** False where the sanitizer does the counting. */
    static bool countsHeapCalls();

    /** Whether the heap calls of a library loaded at run time (a plug-in bundle) are seen:
        on Linux every library's calls go through the test program's own; on Windows a DLL
        calls the C runtime's heap directly, unseen. */
    static bool countsALoadedLibrarysHeapCalls();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    [[maybe_unused]] bool realtime = true;
};
