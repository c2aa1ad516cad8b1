#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace fftconvolver
{

/** The twiddle factors of one transform size, shared by every SplitRealFFT of that size
    in the process (a session holds many convolvers of the same few sizes).

    For the complex transform of m = size / 2 points, W = e^(-2 pi i / m):
      - first[j][p] = W^((j + 1) p), p < m / 4: the first pass, vectorised over p;
      - the passes between the first and the last, of strides s = 4, 16, ..., read
        W^(j s p), j = 1, 2, 3, from middle: six floats per p (re, im of each), one
        pass after the other;
    and for pulling the real spectrum apart, unpack[k] = e^(-2 pi i k / size), k <= m / 2.
    Each factor is worked out in double precision and rounded to float once. Immutable
    once built. */
struct RealFFTTables
{
    std::vector<float> firstRe[3], firstIm[3];
    std::vector<float> middle;
    std::vector<float> unpackRe, unpackIm;

    /** The tables of a power-of-two size, at least 2; built on first demand, freed with
        their last user. Thread-safe; allocates, and throws std::bad_alloc when that fails. */
    static std::shared_ptr<const RealFFTTables> obtain (std::size_t size);
};

} // namespace fftconvolver
