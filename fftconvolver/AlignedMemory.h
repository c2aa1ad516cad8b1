#pragma once

#include <cstddef>

namespace fftconvolver
{

/** Storage for the engine's buffers, aligned to 64 bytes (a cache line, and enough for
    any SIMD width) with nothing but the C++17 aligned operator new, on every platform.
    Null when the memory cannot be had; alignedFree (nullptr) does nothing. */
void* alignedAllocate (std::size_t bytes);
void alignedFree (void* pointer);

} // namespace fftconvolver
