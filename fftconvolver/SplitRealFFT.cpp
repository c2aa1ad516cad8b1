#include "SplitRealFFT.h"
#include "AlignedMemory.h"
#include "RealFFTTables.h"
#include "StockhamTransform.h"

#include <new>

namespace fftconvolver
{

namespace
{
    /** The spectrum of m real-sample pairs read as complex points is Z[k] = E[k] + i O[k],
        E and O those of the even and the odd samples; they come apart as
        E = (Z[k] + conj Z[m - k]) / 2 and O = (Z[k] - conj Z[m - k]) / 2i. Then
        X[k] = E + W^k O and X[m - k] = conj (E - W^k O), W = e^(-2 pi i / 2m), both from
        one pair of points: for 0 < k < m / 2. */
    void unpackRealSpectrum (const float* __restrict zr, const float* __restrict zi,
                             const float* __restrict wr, const float* __restrict wi,
                             float* __restrict xr, float* __restrict xi, std::size_t m)
    {
        for (std::size_t k = 1; k < m / 2; ++k)
        {
            const float er = 0.5f * (zr[k] + zr[m - k]), ei = 0.5f * (zi[k] - zi[m - k]);
            const float orr = 0.5f * (zi[k] + zi[m - k]), oi = 0.5f * (zr[m - k] - zr[k]);
            const float tr = wr[k] * orr - wi[k] * oi, ti = wr[k] * oi + wi[k] * orr;
            xr[k] = er + tr;
            xi[k] = ei + ti;
            xr[m - k] = er - tr;
            xi[m - k] = ti - ei;
        }
    }

    /** The way back, doubled (the halves above are left out, which the inverse's scale
        of 2m instead of m makes up for):
        2 Z[k] = (X[k] + conj X[m - k]) + i conj (W^k) (X[k] - conj X[m - k]),
        2 Z[m - k] = conj ((X[k] + conj X[m - k]) - i conj (W^k) (X[k] - conj X[m - k])). */
    void packRealSpectrum (const float* __restrict xr, const float* __restrict xi,
                           const float* __restrict wr, const float* __restrict wi,
                           float* __restrict zr, float* __restrict zi, std::size_t m)
    {
        for (std::size_t k = 1; k < m / 2; ++k)
        {
            const float er = xr[k] + xr[m - k], ei = xi[k] - xi[m - k];
            const float dr = xr[k] - xr[m - k], di = xi[k] + xi[m - k];
            const float orr = wr[k] * dr + wi[k] * di, oi = wr[k] * di - wi[k] * dr;
            zr[k] = er - oi;
            zi[k] = ei + orr;
            zr[m - k] = er + oi;
            zi[m - k] = orr - ei;
        }
    }
} // namespace

SplitRealFFT::~SplitRealFFT()
{
    reset();
}

bool SplitRealFFT::init (std::size_t newSize)
{
    reset();

    if (newSize < 2 || (newSize & (newSize - 1)) != 0)
        return false;

    scratch = static_cast<float*> (alignedAllocate (newSize * sizeof (float)));

    if (scratch == nullptr)
        return false;

    try
    {
        tables = RealFFTTables::obtain (newSize);
    }
    catch (const std::bad_alloc&)
    {
        reset();
        return false;
    }

    size = newSize;
    return true;
}

void SplitRealFFT::reset()
{
    alignedFree (scratch);
    scratch = nullptr;
    tables.reset();
    size = 0;
}

void SplitRealFFT::fft (const float* data, float* re, float* im)
{
    const auto m = size / 2;
    const SplitBuffer points { scratch, scratch + m };

    // The complex transform ends in scratch; the passes before it use re / im, which
    // the unpacking overwrites last.
    stockhamForwardFromPairs (*tables, m, data, points, { re, im }, points);

    re[0] = points.re[0] + points.im[0];
    im[0] = 0.0f;
    re[m] = points.re[0] - points.im[0];
    im[m] = 0.0f;
    unpackRealSpectrum (points.re, points.im, tables->unpackRe.data(), tables->unpackIm.data(), re, im, m);

    if (m > 1)
    {
        re[m / 2] = points.re[m / 2];
        im[m / 2] = -points.im[m / 2];
    }
}

void SplitRealFFT::ifft (float* data, const float* re, const float* im)
{
    const auto m = size / 2;

    // The complex transform ends in data; the passes before it use scratch and data's
    // two halves, and the packing goes to whichever of them the first pass only reads.
    const SplitBuffer points { scratch, scratch + m }, halves { data, data + m };
    const auto packed = stockhamInputSpare (m, points, halves);

    // re and im swapped: the forward transform of the swapped spectrum, swapped back
    // on the way out, is the inverse
    auto* zr = packed.im;
    auto* zi = packed.re;

    zr[0] = re[0] + re[m];
    zi[0] = re[0] - re[m];
    packRealSpectrum (re, im, tables->unpackRe.data(), tables->unpackIm.data(), zr, zi, m);

    if (m > 1)
    {
        zr[m / 2] = 2.0f * re[m / 2];
        zi[m / 2] = -2.0f * im[m / 2];
    }

    stockhamForwardToSwappedPairs (*tables, m, packed, data, points, halves);
}

} // namespace fftconvolver
