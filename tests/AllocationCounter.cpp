#include "AllocationCounter.h"
#include "HeapCallCounting.h"

#include <zavida_core/realtime/Realtime.h>

ScopedAllocationCounter::ScopedAllocationCounter() : ScopedAllocationCounter (Options {}) {}

#if ZAVIDA_REALTIME_SANITIZER

// The sanitizer owns malloc and its relatives here; it reports every heap call made in
// the counting scope, which it treats as the body of a function marked nonblocking.
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

ScopedAllocationCounter::ScopedAllocationCounter (Options options) : realtime (options.realtimeContext)
{
    if (realtime)
        __rtsan_realtime_enter();
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    if (realtime)
        __rtsan_realtime_exit();
}

std::size_t ScopedAllocationCounter::getCount() const { return 0; }
bool ScopedAllocationCounter::countsHeapCalls() { return false; }
bool ScopedAllocationCounter::countsALoadedLibrarysHeapCalls() { return false; }

#else

namespace heapcalls
{
    namespace
    {
        bool isFromCountedCode (ThreadState& state) noexcept
        {
            if (state.onlyFrom.end == 0)
                return true;

            // the walk may call the heap itself; those calls are the counter's own
            state.walkingTheStack = true;
            void* frames[64];
            const auto depth = callersOf (frames, 64);
            state.walkingTheStack = false;

            for (int i = 0; i < depth; ++i)
                if (state.onlyFrom.contains (frames[i]))
                    return true;

            return false;
        }
    }

    void count() noexcept
    {
        auto& state = threadState();

        if (state.counting && ! state.walkingTheStack && isFromCountedCode (state))
            ++state.heapCalls;
    }
}

ScopedAllocationCounter::ScopedAllocationCounter (Options options)
{
    auto& state = heapcalls::threadState();
    state.onlyFrom = {};

    if (options.onlyFromLibrary != nullptr)
    {
        // where a loaded library's calls cannot be told apart, none is counted (a host's
        // own are not ours): the tests that need them say so
        state.onlyFrom = heapcalls::canCountALoadedLibrarysCalls() ? heapcalls::codeOfLibrary (options.onlyFromLibrary)
                                                                  : heapcalls::CodeRange { 1, 1 };

        // the first walk loads the unwinder; not in the counted scope
        void* frame[1];
        heapcalls::callersOf (frame, 1);
    }

    state.heapCalls = 0;
    state.counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    auto& state = heapcalls::threadState();
    state.counting = false;
    state.onlyFrom = {};
}

std::size_t ScopedAllocationCounter::getCount() const { return heapcalls::threadState().heapCalls; }

bool ScopedAllocationCounter::countsHeapCalls() { return true; }

bool ScopedAllocationCounter::countsALoadedLibrarysHeapCalls() { return heapcalls::canCountALoadedLibrarysCalls(); }

#endif
