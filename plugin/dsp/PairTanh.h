#pragma once

#include <cmath>

#if defined (__x86_64__) && defined (__GLIBC__)
 #include <emmintrin.h>
 #define DAZEDUV_VECTOR_TANH 1
 // The C library's two-lane tanh (libmvec), the one a vectorising compiler calls for a
 // loop of std::tanh; it picks the best code for the processor when it is loaded.
 extern "C" __m128d _ZGVbN2v_tanh (__m128d);
#else
 #define DAZEDUV_VECTOR_TANH 0
#endif

/** The hyperbolic tangent of two doubles at once. Where the C library has a vector tanh
    it is used for every value, also a single one, so a value's result never depends on
    its neighbour or on where a block ends; it differs from std::tanh by a few units in
    the last place of a double (4 on this project's machines, tested over the whole range
    a signal reaches). */
inline void pairTanh (double& first, double& second) noexcept
{
   #if DAZEDUV_VECTOR_TANH
    const auto result = _ZGVbN2v_tanh (_mm_set_pd (second, first));
    first = _mm_cvtsd_f64 (result);
    second = _mm_cvtsd_f64 (_mm_unpackhi_pd (result, result));
   #else
    first = std::tanh (first);
    second = std::tanh (second);
   #endif
}
