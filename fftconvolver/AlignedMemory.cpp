/*
 * Wraps aligned operator new and delete, with nothrow so that failure returns null.
 */
#include "AlignedMemory.h"

#include <new>

namespace fftconvolver
{

namespace
{
    // Delete must receive the same alignment new was given.
    constexpr std::align_val_t alignment { 64 };
}

void* alignedAllocate (std::size_t bytes)
{
    return ::operator new (bytes, alignment, std::nothrow);
}

void alignedFree (void* pointer)
{
    ::operator delete (pointer, alignment);
}

} // namespace fftconvolver
