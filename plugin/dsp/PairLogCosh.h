#pragma once

#include "PairTanh.h"

#if DAZEDUV_VECTOR_TANH
 extern "C" __m128d _ZGVbN2v_exp (__m128d);
 extern "C" __m128d _ZGVbN2v_log1p (__m128d);
#endif

/** log (cosh (x)) of two doubles at once, as |x| - log 2 + log1p (exp (-2 |x|)): finite
    for any finite input, and exact to a few units in the last place where cosh itself
    would overflow. */
inline void pairLogCosh (double& first, double& second) noexcept
{
    constexpr double log2 = 0.69314718055994530942;
    const auto a = std::abs (first), b = std::abs (second);

    // From |x| = 20 on, log1p (exp (-2 |x|)) < 5e-18 lies below half a unit in the last
    // place of |x| - log 2 (1.8e-15): the sum rounds to the same double without it.
    constexpr double beyondTail = 20.0;

    if (a >= beyondTail && b >= beyondTail)
    {
        first = a - log2;
        second = b - log2;
        return;
    }

   #if DAZEDUV_VECTOR_TANH
    const auto tail = _ZGVbN2v_log1p (_ZGVbN2v_exp (_mm_set_pd (-2.0 * b, -2.0 * a)));
    first = a - log2 + _mm_cvtsd_f64 (tail);
    second = b - log2 + _mm_cvtsd_f64 (_mm_unpackhi_pd (tail, tail));
   #else
    first = a - log2 + std::log1p (std::exp (-2.0 * a));
    second = b - log2 + std::log1p (std::exp (-2.0 * b));
   #endif
}
