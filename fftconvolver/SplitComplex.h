#pragma once

#include "AlignedMemory.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace fftconvolver
{

/** A zero-initialised float array from alignedAllocate(); it only allocates in allocate(). */
class AlignedBuffer
{
public:
    AlignedBuffer() = default;
    ~AlignedBuffer() { release(); }

    AlignedBuffer (const AlignedBuffer&) = delete;
    AlignedBuffer& operator= (const AlignedBuffer&) = delete;

    bool allocate (std::size_t numFloats)
    {
        release();

        if (numFloats == 0)
            return true;

        data = static_cast<float*> (alignedAllocate (numFloats * sizeof (float)));

        if (data == nullptr)
            return false;

        count = numFloats;
        clear();
        return true;
    }

    void release()
    {
        alignedFree (data);
        data = nullptr;
        count = 0;
    }

    void clear()
    {
        if (count > 0)
            std::memset (data, 0, count * sizeof (float));
    }

    float* get() { return data; }
    const float* get() const { return data; }
    std::size_t size() const { return count; }

    void swap (AlignedBuffer& other) noexcept
    {
        std::swap (data, other.data);
        std::swap (count, other.count);
    }

private:
    float* data = nullptr;
    std::size_t count = 0;
};

/** A run of spectra of bins complex values each, in split form. Each spectrum starts
    on a 16-float boundary, so every one of them is aligned for the FFT and for SIMD. */
class SplitComplexArray
{
public:
    bool allocate (std::size_t numSpectra, std::size_t numBins)
    {
        bins = numBins;
        stride = (numBins + 15) & ~std::size_t (15);
        count = numSpectra;
        return realParts.allocate (numSpectra * stride) && imagParts.allocate (numSpectra * stride);
    }

    void release()
    {
        realParts.release();
        imagParts.release();
        bins = stride = count = 0;
    }

    void clear()
    {
        realParts.clear();
        imagParts.clear();
    }

    float* re (std::size_t index) { return realParts.get() + index * stride; }
    float* im (std::size_t index) { return imagParts.get() + index * stride; }
    const float* re (std::size_t index) const { return realParts.get() + index * stride; }
    const float* im (std::size_t index) const { return imagParts.get() + index * stride; }

    std::size_t numSpectra() const { return count; }
    std::size_t numBins() const { return bins; }

    /** Bins rounded up to the 16-float stride. The extra bins stay zero as long as only
        the FFT and the functions below write here, so loops may run over all of them and
        skip a scalar remainder. */
    std::size_t paddedBins() const { return stride; }
    std::size_t bytes() const { return 2 * count * stride * sizeof (float); }

private:
    AlignedBuffer realParts, imagParts;
    std::size_t bins = 0, stride = 0, count = 0;
};

/** out = base + a * b, bin by bin: the same to the bit as out = a * b followed by
    out += base, in one pass. */
void complexMultiplyAddInto (float* __restrict outRe, float* __restrict outIm,
                             const float* __restrict baseRe, const float* __restrict baseIm,
                             const float* __restrict aRe, const float* __restrict aIm,
                             const float* __restrict bRe, const float* __restrict bIm,
                             std::size_t numBins);

/** acc += a * b, bin by bin. */
void complexMultiplyAdd (float* __restrict accRe, float* __restrict accIm,
                         const float* __restrict aRe, const float* __restrict aIm,
                         const float* __restrict bRe, const float* __restrict bIm,
                         std::size_t numBins);

} // namespace fftconvolver
