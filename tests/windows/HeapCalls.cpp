// The heap calls as Windows lets a test program see them: the linker wraps the C
// runtime's heap functions (-Wl,--wrap=..., set in tests/CMakeLists.txt) for everything
// linked into the program, the plug-in's code and the C++ library's operator new among
// it. Not seen: a DLL loaded at run time (a plug-in bundle), which calls the C runtime's
// heap itself, and Windows' own DLLs, which call the system's heap directly.
#include "../HeapCallCounting.h"

#include <cstdlib>
#include <new>
#include <malloc.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace heapcalls
{
    bool isValidAlignment (std::size_t alignment) noexcept
    {
        return alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment % sizeof (void*) == 0;
    }

    CodeRange codeOfLibrary (const char*)
    {
        return {};
    }

    int callersOf (void** frames, int capacity)
    {
        return static_cast<int> (RtlCaptureStackBackTrace (0, static_cast<DWORD> (capacity), frames, nullptr));
    }

    bool canCountALoadedLibrarysCalls() { return false; }

    namespace
    {
        // Taken at the first heap call, however early: no guard of a local static (its
        // lock may itself call the heap), no allocation.
        volatile LONG slot = static_cast<LONG> (TLS_OUT_OF_INDEXES);

        DWORD stateSlot() noexcept
        {
            if (slot == static_cast<LONG> (TLS_OUT_OF_INDEXES))
            {
                const auto taken = TlsAlloc();

                if (InterlockedCompareExchange (&slot, static_cast<LONG> (taken), static_cast<LONG> (TLS_OUT_OF_INDEXES))
                    != static_cast<LONG> (TLS_OUT_OF_INDEXES))
                    TlsFree (taken);
            }

            return static_cast<DWORD> (slot);
        }
    }

    ThreadState& threadState() noexcept
    {
        // the system's thread-local slot, holding a state from the system's heap (not the
        // C runtime's, whose calls come back here)
        const auto slotIndex = stateSlot();
        auto* state = static_cast<ThreadState*> (TlsGetValue (slotIndex));

        if (state == nullptr)
        {
            state = new (HeapAlloc (GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof (ThreadState))) ThreadState();
            TlsSetValue (slotIndex, state);
        }

        return *state;
    }

    std::vector<std::pair<const char*, std::function<void()>>> everyHeapFunction()
    {
        // through volatile pointers, so the compiler cannot drop a call whose result goes unused
        static void* (*volatile mallocCall) (size_t) = std::malloc;
        static void* (*volatile callocCall) (size_t, size_t) = std::calloc;
        static void* (*volatile reallocCall) (void*, size_t) = std::realloc;
        static void* (*volatile alignedMallocCall) (size_t, size_t) = _aligned_malloc;
        static void (*volatile freeCall) (void*) = std::free;
        static void (*volatile alignedFreeCall) (void*) = _aligned_free;

        return {
            { "malloc and free", [] { freeCall (mallocCall (16)); } },
            { "calloc and free", [] { freeCall (callocCall (4, 4)); } },
            { "realloc and free", [] { freeCall (reallocCall (nullptr, 16)); } },
            { "_aligned_malloc and _aligned_free", [] { alignedFreeCall (alignedMallocCall (64, 64)); } },
        };
    }
}

extern "C"
{
    void* __real_malloc (std::size_t);
    void* __real_calloc (std::size_t, std::size_t);
    void* __real_realloc (void*, std::size_t);
    void __real_free (void*);
    void* __real__aligned_malloc (std::size_t, std::size_t);
    void* __real__aligned_realloc (void*, std::size_t, std::size_t);
    void __real__aligned_free (void*);

    void* __wrap_malloc (std::size_t size) { heapcalls::count(); return __real_malloc (size); }
    void* __wrap_calloc (std::size_t n, std::size_t size) { heapcalls::count(); return __real_calloc (n, size); }
    void* __wrap_realloc (void* p, std::size_t size) { heapcalls::count(); return __real_realloc (p, size); }
    void* __wrap__aligned_malloc (std::size_t size, std::size_t alignment) { heapcalls::count(); return __real__aligned_malloc (size, alignment); }
    void* __wrap__aligned_realloc (void* p, std::size_t size, std::size_t alignment) { heapcalls::count(); return __real__aligned_realloc (p, size, alignment); }

    // freeing nothing touches no heap (views of buffers do it when they go away)
    void __wrap_free (void* p)
    {
        if (p != nullptr)
            heapcalls::count();

        __real_free (p);
    }

    void __wrap__aligned_free (void* p)
    {
        if (p != nullptr)
            heapcalls::count();

        __real__aligned_free (p);
    }
}
