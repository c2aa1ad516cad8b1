/*
 * Replaces four consecutive doubles with their hyperbolic tangents. With the vector tanh, a
 * function pointer picked once at start-up leads to one four-lane call or two pairTanh calls;
 * elsewhere std::tanh runs value by value.
 */
#include "PairTanh.h"

#if DAZEDUV_VECTOR_TANH
 #include <immintrin.h>

extern "C" __m256d _ZGVdN4v_tanh (__m256d);

namespace
{
    // The attribute enables AVX2 for this function alone, so it may run only after the processor
    // check.
    __attribute__ ((target ("avx2"))) void fourLaneTanh (double* values) noexcept
    {
        _mm256_storeu_pd (values, _ZGVdN4v_tanh (_mm256_loadu_pd (values)));
    }

    void twoPairTanh (double* values) noexcept
    {
        pairTanh (values[0], values[1]);
        pairTanh (values[2], values[3]);
    }

    using QuadTanh = void (*) (double*) noexcept;

    QuadTanh pickQuadTanh() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") ? fourLaneTanh : twoPairTanh;
    }

    const QuadTanh chosenQuadTanh = pickQuadTanh();
}

void quadTanh (double* values) noexcept
{
    chosenQuadTanh (values);
}
#else
void quadTanh (double* values) noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
        values[i] = std::tanh (values[i]);
}
#endif
