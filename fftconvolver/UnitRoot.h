#pragma once

#include <cstddef>

namespace fftconvolver
{

/** cos and sin of 2 pi k / n, for a power-of-two n.

    Worked out with additions, multiplications and divisions in double precision only
    (octant symmetry, then a Taylor series on at most an eighth of a turn), never through
    the C library's cos and sin, which differ from one library to the next: rounded to
    float, the tables built from these are the same to the bit on every platform. */
struct UnitRoot
{
    double cos, sin;

    static UnitRoot of (std::size_t k, std::size_t n);
};

} // namespace fftconvolver
