#pragma once

#include "AlignedMemory.h"

// The engine's FFT, chosen when the library is built (DAZEDUV_FFT_BACKEND in
// CMakeLists.txt): our own, or FFTW. Both have the same interface and give the same
// results to rounding: unscaled both ways, so ifft (fft (x)) gives size * x, which the
// convolvers fold into their response spectra once instead of paying for it on every
// transform. The choice reaches every user of the engine's headers: the convolvers hold
// an AudioFFT by value.
#if FFTCONVOLVER_FFTW_BACKEND
 #include "FftwRealFFT.h"
#else
 #include "SplitRealFFT.h"
#endif

namespace fftconvolver
{

#if FFTCONVOLVER_FFTW_BACKEND
using AudioFFT = FftwRealFFT;
#else
using AudioFFT = SplitRealFFT;
#endif

} // namespace fftconvolver
