#include "VectorMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#if defined (__x86_64__) && defined (__GLIBC__)
 #include <immintrin.h>
 #define DAZEDUV_VECTOR_MATH 1

// The wide ones take and return AVX registers: declared for AVX2, and called only
// from code built for it, on processors that have it.
 #define DAZEDUV_AVX2 __attribute__ ((target ("avx2")))

extern "C"
{
    __m128d _ZGVbN2v_tanh (__m128d);
    __m128d _ZGVbN2v_exp (__m128d);
    __m128d _ZGVbN2v_log1p (__m128d);
    __m128 _ZGVbN4v_log10f (__m128);
    __m128 _ZGVbN4v_exp10f (__m128);
    __m128 _ZGVbN4v_tanhf (__m128);
    DAZEDUV_AVX2 __m256d _ZGVdN4v_tanh (__m256d);
    DAZEDUV_AVX2 __m256d _ZGVdN4v_exp (__m256d);
    DAZEDUV_AVX2 __m256d _ZGVdN4v_log1p (__m256d);
    DAZEDUV_AVX2 __m256 _ZGVdN8v_log10f (__m256);
    DAZEDUV_AVX2 __m256 _ZGVdN8v_exp10f (__m256);
    DAZEDUV_AVX2 __m256 _ZGVdN8v_tanhf (__m256);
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

    // One pass of a library function over whole groups of a width; returns how many
    // values it took.
    template <__m256 (*function) (__m256)>
    DAZEDUV_AVX2 int eightFloats (float* values, int count) noexcept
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

    template <__m256d (*function) (__m256d)>
    DAZEDUV_AVX2 int fourDoubles (double* values, int count) noexcept
    {
        int i = 0;

        for (; i + 4 <= count; i += 4)
            _mm256_storeu_pd (values + i, function (_mm256_loadu_pd (values + i)));

        return i;
    }

    template <__m128d (*function) (__m128d)>
    int twoDoubles (double* values, int count) noexcept
    {
        int i = 0;

        for (; i + 2 <= count; i += 2)
            _mm_storeu_pd (values + i, function (_mm_loadu_pd (values + i)));

        return i;
    }

    DAZEDUV_AVX2 int logCoshFour (double* values, int count) noexcept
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
   #endif
}

namespace
{
    /** The widest pass the processor has over every value. What is left over after the
        last whole group goes through the same pass in a padded group of its own, so a
        value's result never depends on where a block ends or on its neighbours: a block
        cut differently by a host gives the same output to the bit. Without vector
        functions, the scalar one. */
    template <typename Value, typename Scalar>
    void inPlace (Value* values, int count, [[maybe_unused]] int (*wide) (std::common_type_t<Value>*, int),
                  [[maybe_unused]] int (*narrow) (std::common_type_t<Value>*, int), [[maybe_unused]] Scalar scalar) noexcept
    {
       #if DAZEDUV_VECTOR_MATH
        const auto pass = hasAvx2() ? wide : narrow;
        const auto done = pass (values, count);

        if (done < count)
        {
            // eight values: a whole number of groups for every pass
            std::array<Value, 8> rest;
            rest.fill (Value (1));
            std::copy (values + done, values + count, rest.begin());
            pass (rest.data(), static_cast<int> (rest.size()));
            std::copy (rest.begin(), rest.begin() + (count - done), values + done);
        }
       #else
        for (int i = 0; i < count; ++i)
            values[i] = scalar (values[i]);
       #endif
    }
}

// the passes for each width, or none where the library has no vector functions
#if DAZEDUV_VECTOR_MATH
 #define DAZEDUV_PASSES(wide, narrow) wide, narrow
#else
 #define DAZEDUV_PASSES(wide, narrow) nullptr, nullptr
#endif

namespace VectorMath
{
    void tanhInPlace (double* values, int count) noexcept
    {
        inPlace (values, count, DAZEDUV_PASSES (fourDoubles<_ZGVdN4v_tanh>, twoDoubles<_ZGVbN2v_tanh>), [] (double x) { return std::tanh (x); });
    }

    void tanhInPlace (float* values, int count) noexcept
    {
        inPlace (values, count, DAZEDUV_PASSES (eightFloats<_ZGVdN8v_tanhf>, fourFloats<_ZGVbN4v_tanhf>), [] (float x) { return std::tanh (x); });
    }

    void logCoshInPlace (double* values, int count) noexcept
    {
        inPlace (values, count, DAZEDUV_PASSES (logCoshFour, logCoshTwo), logCosh);
    }

    void log10InPlace (float* values, int count) noexcept
    {
        inPlace (values, count, DAZEDUV_PASSES (eightFloats<_ZGVdN8v_log10f>, fourFloats<_ZGVbN4v_log10f>), [] (float x) { return std::log10 (x); });
    }

    void exp10InPlace (float* values, int count) noexcept
    {
        inPlace (values, count, DAZEDUV_PASSES (eightFloats<_ZGVdN8v_exp10f>, fourFloats<_ZGVbN4v_exp10f>), [] (float x) { return std::pow (10.0f, x); });
    }
}
