#pragma once

#include <cstddef>

namespace fftconvolver
{

struct RealFFTTables;

/** Complex points with their real and imaginary parts in two arrays. */
struct SplitBuffer
{
    float* re;
    float* im;
};

/** The forward complex DFT (unscaled, W = e^(-2 pi i / points)) of a power-of-two number
    of points, in self-sorting radix-4 passes (Stockham), with one radix-2 pass at the
    end for odd powers of two. Every pass reads one buffer and writes another, in
    natural order; no bit reversal.

    The points come in and go out in one of two forms: split buffers, or "pairs", one
    float array with re and im interleaved, which is how real samples read as complex
    points lie. Pairs written out are swapped (im before re): the inverse of a spectrum
    is the forward transform of it with re and im exchanged, on the way in and out.

    The passes before the last write to the two spares in turn, spareA right before the
    last; out is written last. The twiddles come from the RealFFTTables of twice the
    number of points. Nothing is allocated. */
void stockhamForwardFromPairs (const RealFFTTables& tables, std::size_t points, const float* pairs,
                               SplitBuffer out, SplitBuffer spareA, SplitBuffer spareB);

void stockhamForwardToSwappedPairs (const RealFFTTables& tables, std::size_t points, SplitBuffer in,
                                    float* swappedPairs, SplitBuffer spareA, SplitBuffer spareB);

/** The spare the first pass of stockhamForwardToSwappedPairs() does not write: where its
    input must be. */
SplitBuffer stockhamInputSpare (std::size_t points, SplitBuffer spareA, SplitBuffer spareB);

} // namespace fftconvolver
