#include "AllocationCounter.h"

#include <zavida_core/realtime/Realtime.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <execinfo.h>
#include <link.h>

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

#else

#define DAZEDUV_SANITIZER_OWNS_MALLOC 0
#if defined(__has_feature)
  #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    #undef DAZEDUV_SANITIZER_OWNS_MALLOC
    #define DAZEDUV_SANITIZER_OWNS_MALLOC 1
    #include <sanitizer/allocator_interface.h>
  #endif
#endif

namespace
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

    // in the executable's own thread-local block: reading them allocates nothing
    thread_local bool counting = false;
    thread_local bool walkingTheStack = false;
    thread_local std::size_t heapCalls = 0;
    thread_local CodeRange onlyFrom;

    bool isFromCountedCode() noexcept
    {
        if (onlyFrom.end == 0)
            return true;

        // the walk may call the heap itself; those calls are the counter's own
        walkingTheStack = true;
        void* frames[64];
        const auto depth = backtrace (frames, 64);
        walkingTheStack = false;

        for (int i = 0; i < depth; ++i)
            if (onlyFrom.contains (frames[i]))
                return true;

        return false;
    }

    inline void count() noexcept
    {
        if (counting && ! walkingTheStack && isFromCountedCode())
            ++heapCalls;
    }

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
}

#if DAZEDUV_SANITIZER_OWNS_MALLOC

// The address and thread sanitizers own malloc and its relatives (and operator new); their
// allocator calls these hooks for every allocation and every release, in any library.
namespace
{
    void countAllocation (const volatile void*, std::size_t) { count(); }
    void countRelease (const volatile void* p) { if (p != nullptr) count(); }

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

        if (! isValidAlignment (alignment))
            return EINVAL;

        auto* memory = __libc_memalign (alignment, size);

        if (memory == nullptr)
            return ENOMEM;

        *result = memory;
        return 0;
    }
}

#endif

ScopedAllocationCounter::ScopedAllocationCounter (Options options)
{
    onlyFrom = {};

    if (options.onlyFromLibrary != nullptr)
    {
        onlyFrom = codeOfLibrary (options.onlyFromLibrary);

        // the first walk loads the unwinder; not in the counted scope
        void* frame[1];
        backtrace (frame, 1);
    }

    heapCalls = 0;
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = false;
    onlyFrom = {};
}

std::size_t ScopedAllocationCounter::getCount() const { return heapCalls; }

bool ScopedAllocationCounter::countsHeapCalls() { return true; }

#endif
