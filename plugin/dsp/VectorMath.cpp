#include "VectorMath.h"

#include <cmath>

#if defined (__x86_64__) && defined (__GLIBC__)
 #include <immintrin.h>
 #define DAZEDUV_VECTOR_MATH 1

extern "C"
{
    __m128d _ZGVbN2v_tanh (__m128d);
    __m128d _ZGVbN2v_exp (__m128d);
    __m128d _ZGVbN2v_log1p (__m128d);
    __m256d _ZGVdN4v_tanh (__m256d);
    __m256d _ZGVdN4v_exp (__m256d);
    __m256d _ZGVdN4v_log1p (__m256d);
    __m128 _ZGVbN4v_log10f (__m128);
    __m128 _ZGVbN4v_exp10f (__m128);
    __m256 _ZGVdN8v_log10f (__m256);
    __m256 _ZGVdN8v_exp10f (__m256);
}
#else
 #define DAZEDUV_VECTOR_MATH 0
#endif

namespace
{
    constexpr double log2 = 0.69314718055994530942;

    // From |x| = 20 on, log1p (exp (-2 |x|)) < 5e-18 lies below half a unit in the last
    // place of |x| - log 2: the sum rounds to the same double without it.
    constexpr double beyondTail = 20.0;

    double logCosh (double x) noexcept
    {
        const auto a = std::abs (x);
        return a >= beyondTail ? a - log2 : a - log2 + std::log1p (std::exp (-2.0 * a));
    }

   #if DAZEDUV_VECTOR_MATH
    // asked once, when the library loads, never on the audio thread
    const bool processorHasAvx2 = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();

    bool hasAvx2() noexcept { return processorHasAvx2; }

    __attribute__ ((target ("avx2"))) int tanhFour (double* values, int count) noexcept
    {
        int i = 0;

        for (; i + 4 <= count; i += 4)
            _mm256_storeu_pd (values + i, _ZGVdN4v_tanh (_mm256_loadu_pd (values + i)));

        return i;
    }

    int tanhTwo (double* values, int count) noexcept
    {
        int i = 0;

        for (; i + 2 <= count; i += 2)
            _mm_storeu_pd (values + i, _ZGVbN2v_tanh (_mm_loadu_pd (values + i)));

        return i;
    }

    __attribute__ ((target ("avx2"))) int logCoshFour (double* values, int count) noexcept
    {
        const auto signBit = _mm256_set1_pd (-0.0);
        const auto tail = _mm256_set1_pd (beyondTail);
        const auto minusTwo = _mm256_set1_pd (-2.0);
        const auto logOfTwo = _mm256_set1_pd (log2);
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            const auto a = _mm256_andnot_pd (signBit, _mm256_loadu_pd (values + i));
            auto result = _mm256_sub_pd (a, logOfTwo);

            // most samples of a hard drive sit far out on the curve: no call for those
            if (_mm256_movemask_pd (_mm256_cmp_pd (a, tail, _CMP_LT_OQ)) != 0)
                result = _mm256_add_pd (result, _ZGVdN4v_log1p (_ZGVdN4v_exp (_mm256_mul_pd (minusTwo, a))));

            _mm256_storeu_pd (values + i, result);
        }

        return i;
    }

    int logCoshTwo (double* values, int count) noexcept
    {
        const auto signBit = _mm_set1_pd (-0.0);
        const auto tail = _mm_set1_pd (beyondTail);
        const auto minusTwo = _mm_set1_pd (-2.0);
        const auto logOfTwo = _mm_set1_pd (log2);
        int i = 0;

        for (; i + 2 <= count; i += 2)
        {
            const auto a = _mm_andnot_pd (signBit, _mm_loadu_pd (values + i));
            auto result = _mm_sub_pd (a, logOfTwo);

            if (_mm_movemask_pd (_mm_cmplt_pd (a, tail)) != 0)
                result = _mm_add_pd (result, _ZGVbN2v_log1p (_ZGVbN2v_exp (_mm_mul_pd (minusTwo, a))));

            _mm_storeu_pd (values + i, result);
        }

        return i;
    }
    template <__m256 (*function) (__m256)>
    __attribute__ ((target ("avx2"))) int eightFloats (float* values, int count) noexcept
    {
        int i = 0;

        for (; i + 8 <= count; i += 8)
            _mm256_storeu_ps (values + i, function (_mm256_loadu_ps (values + i)));

        return i;
    }

    template <__m128 (*function) (__m128)>
    int fourFloats (float* values, int count) noexcept
    {
        int i = 0;

        for (; i + 4 <= count; i += 4)
            _mm_storeu_ps (values + i, function (_mm_loadu_ps (values + i)));

        return i;
    }
   #endif
}

namespace VectorMath
{
    void tanhInPlace (double* values, int count) noexcept
    {
        int done = 0;

       #if DAZEDUV_VECTOR_MATH
        done = hasAvx2() ? tanhFour (values, count) : 0;
        done += tanhTwo (values + done, count - done);
       #endif

        for (int i = done; i < count; ++i)
            values[i] = std::tanh (values[i]);
    }

    void logCoshInPlace (double* values, int count) noexcept
    {
        int done = 0;

       #if DAZEDUV_VECTOR_MATH
        done = hasAvx2() ? logCoshFour (values, count) : 0;
        done += logCoshTwo (values + done, count - done);
       #endif

        for (int i = done; i < count; ++i)
            values[i] = logCosh (values[i]);
    }

    void log10InPlace (float* values, int count) noexcept
    {
        int done = 0;

       #if DAZEDUV_VECTOR_MATH
        done = hasAvx2() ? eightFloats<_ZGVdN8v_log10f> (values, count) : 0;
        done += fourFloats<_ZGVbN4v_log10f> (values + done, count - done);
       #endif

        for (int i = done; i < count; ++i)
            values[i] = std::log10 (values[i]);
    }

    void exp10InPlace (float* values, int count) noexcept
    {
        int done = 0;

       #if DAZEDUV_VECTOR_MATH
        done = hasAvx2() ? eightFloats<_ZGVdN8v_exp10f> (values, count) : 0;
        done += fourFloats<_ZGVbN4v_exp10f> (values + done, count - done);
       #endif

        for (int i = done; i < count; ++i)
            values[i] = std::pow (10.0f, values[i]);
    }
}
