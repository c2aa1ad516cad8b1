// The heap calls as Linux shows them: the test program's own malloc family in front of the
// C library's (or the sanitizers' hooks), and the code of a loaded library found through
// the dynamic loader.
#include "../HeapCallCounting.h"

#include <zavida_core/realtime/Realtime.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <execinfo.h>
#include <link.h>

#define DAZEDUV_SANITIZER_OWNS_MALLOC 0
#if defined(__has_feature)
  #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    #undef DAZEDUV_SANITIZER_OWNS_MALLOC
    #define DAZEDUV_SANITIZER_OWNS_MALLOC 1
    #include <sanitizer/allocator_interface.h>
  #endif
#endif

namespace heapcalls
{
    bool isValidAlignment (std::size_t alignment) noexcept
    {
        return alignment != 0 && (alignment & (alignment - 1)) == 0 && alignment % sizeof (void*) == 0;
    }

    CodeRange codeOfLibrary (const char* name)
    {
        struct Search
        {
            const char* name;
            CodeRange range;
        } search { name, {} };

        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data)
        {
            auto& s = *static_cast<Search*> (data);
            const auto pathLength = std::strlen (info->dlpi_name);
            const auto nameLength = std::strlen (s.name);

            if (pathLength < nameLength || std::strcmp (info->dlpi_name + pathLength - nameLength, s.name) != 0)
                return 0;

            for (int i = 0; i < info->dlpi_phnum; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];

                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                    continue;

                s.range.begin = info->dlpi_addr + segment.p_vaddr;
                s.range.end = s.range.begin + segment.p_memsz;
            }

            return 1;
        }, &search);

        return search.range;
    }

    int callersOf (void** frames, int capacity)
    {
        return backtrace (frames, capacity);
    }

    bool canCountALoadedLibrarysCalls() { return true; }

    ThreadState& threadState() noexcept
    {
        // in the executable's own thread-local block: reaching it allocates nothing
        static thread_local ThreadState state;
        return state;
    }

    std::vector<std::pair<const char*, std::function<void()>>> everyHeapFunction()
    {
        // through volatile pointers, so the compiler cannot drop a call whose result goes unused
        static void* (*volatile mallocCall) (size_t) = std::malloc;
        static void* (*volatile callocCall) (size_t, size_t) = std::calloc;
        static void* (*volatile reallocCall) (void*, size_t) = std::realloc;
        static void* (*volatile alignedAllocCall) (size_t, size_t) = std::aligned_alloc;
        static int (*volatile posixMemalignCall) (void**, size_t, size_t) = posix_memalign;
        static void (*volatile freeCall) (void*) = std::free;

        return {
            { "malloc and free", [] { freeCall (mallocCall (16)); } },
            { "calloc and free", [] { freeCall (callocCall (4, 4)); } },
            { "realloc and free", [] { freeCall (reallocCall (nullptr, 16)); } },
            { "aligned_alloc and free", [] { freeCall (alignedAllocCall (64, 64)); } },
            { "posix_memalign and free", [] { void* p = nullptr; if (posixMemalignCall (&p, 64, 64) == 0) freeCall (p); } },
        };
    }
}

#if ZAVIDA_REALTIME_SANITIZER

// The real-time sanitizer owns malloc and its relatives, and reports heap calls itself.

#elif DAZEDUV_SANITIZER_OWNS_MALLOC

// The address and thread sanitizers own malloc and its relatives (and operator new); their
// allocator calls these hooks for every allocation and every release, in any library.
namespace
{
    void countAllocation (const volatile void*, std::size_t) { heapcalls::count(); }
    void countRelease (const volatile void* p) { if (p != nullptr) heapcalls::count(); }

    [[maybe_unused]] const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (countAllocation, countRelease) != 0;
}

#else

// The test program's own malloc family, in front of the C library's. Everything in the
// process calls these, the plug-in bundle loaded at run time included, and so does the
// C++ library's operator new.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);
    void __libc_free (void*);
}

using heapcalls::count;

extern "C"
{
    void* malloc (std::size_t size) { count(); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size) { count(); return __libc_calloc (n, size); }
    void* realloc (void* p, std::size_t size) { count(); return __libc_realloc (p, size); }
    void* memalign (std::size_t alignment, std::size_t size) { count(); return __libc_memalign (alignment, size); }
    void* aligned_alloc (std::size_t alignment, std::size_t size) { count(); return __libc_memalign (alignment, size); }
    void* valloc (std::size_t size) { count(); return __libc_valloc (size); }
    void* pvalloc (std::size_t size) { count(); return __libc_pvalloc (size); }

    // freeing nothing touches no heap (views of buffers do it when they go away)
    void free (void* p)
    {
        if (p != nullptr)
            count();

        __libc_free (p);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        count();

        if (! heapcalls::isValidAlignment (alignment))
            return EINVAL;

        auto* memory = __libc_memalign (alignment, size);

        if (memory == nullptr)
            return ENOMEM;

        *result = memory;
        return 0;
    }
}

#endif
