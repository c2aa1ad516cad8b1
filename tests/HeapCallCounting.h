#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

/** The system's side of the heap-call counter (each system's version is in a folder of
    its own): the hooks in front of the heap, which call count(), and the code of a
    library loaded at run time. */
namespace heapcalls
{
    struct CodeRange
    {
        std::uintptr_t begin = 0, end = 0;

        bool contains (const void* address) const noexcept
        {
            const auto a = reinterpret_cast<std::uintptr_t> (address);
            return a >= begin && a < end;
        }
    };

    /** What the counter keeps for each thread. */
    struct ThreadState
    {
        bool counting = false;
        bool walkingTheStack = false;
        std::size_t heapCalls = 0;
        CodeRange onlyFrom;
    };

    /** The calling thread's own, reached without a heap call (the hooks run inside every
        one): the compiler's thread-local storage on Linux; on Windows, where the compiler
        emulates it through the heap, the system's. */
    ThreadState& threadState() noexcept;

    /** One heap call on the calling thread. */
    void count() noexcept;

    /** Where the code of the loaded library whose path ends in name lies. */
    CodeRange codeOfLibrary (const char* name);

    /** The calling thread's stack, innermost first; how many frames it filled. */
    int callersOf (void** frames, int capacity);

    /** Whether a library loaded at run time makes its heap calls through the hooks. */
    bool canCountALoadedLibrarysCalls();

    bool isValidAlignment (std::size_t alignment) noexcept;

    /** One allocation and its release through each of the system's heap functions (not
        operator new), by name: what the hooks must all see. */
    std::vector<std::pair<const char*, std::function<void()>>> everyHeapFunction();
}
