#include "SplitComplex.h"

namespace fftconvolver
{

// Most of a long response's cost is these two loops. Each is compiled for the wider
// vector units too and picked once, when the library loads, for the processor it runs
// on. Every bin is worked out with the same multiplications and additions in the same
// order on every path (no fused multiply-add), so the result is the same to the bit
// whichever one runs. (The choice at load time needs the loader's indirect functions,
// which only ELF binaries have; elsewhere the loops are built for the baseline alone.)
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
 #define FFTCONVOLVER_VECTOR_CLONES __attribute__ ((target_clones ("avx512f", "avx2", "default")))
#else
 #define FFTCONVOLVER_VECTOR_CLONES
#endif

FFTCONVOLVER_VECTOR_CLONES
void complexMultiplyAddInto (float* __restrict outRe, float* __restrict outIm,
                             const float* __restrict baseRe, const float* __restrict baseIm,
                             const float* __restrict aRe, const float* __restrict aIm,
                             const float* __restrict bRe, const float* __restrict bIm,
                             std::size_t numBins)
{
    for (std::size_t i = 0; i < numBins; ++i)
    {
        outRe[i] = baseRe[i] + (aRe[i] * bRe[i] - aIm[i] * bIm[i]);
        outIm[i] = baseIm[i] + (aRe[i] * bIm[i] + aIm[i] * bRe[i]);
    }
}

FFTCONVOLVER_VECTOR_CLONES
void complexMultiplyAdd (float* __restrict accRe, float* __restrict accIm,
                         const float* __restrict aRe, const float* __restrict aIm,
                         const float* __restrict bRe, const float* __restrict bIm,
                         std::size_t numBins)
{
    for (std::size_t i = 0; i < numBins; ++i)
    {
        accRe[i] += aRe[i] * bRe[i] - aIm[i] * bIm[i];
        accIm[i] += aRe[i] * bIm[i] + aIm[i] * bRe[i];
    }
}

} // namespace fftconvolver
