#pragma once

#include <cstddef>

struct fftwf_plan_s;

namespace fftconvolver
{

/** Real-to-complex FFT of one power-of-two size, with spectra in split arrays, on FFTW:
    the same interface and results, to rounding, as SplitRealFFT.

    A spectrum holds size / 2 + 1 bins: re[k] and im[k] for k = 0 .. size / 2.
    Neither direction is scaled, so ifft (fft (x)) gives size * x.

    FFTW's transforms run on interleaved spectra, which the split form is converted
    from and to here. Plans are estimated, not measured: a measured plan is chosen by
    timing, so two processes could pick different algorithms and round differently, and
    the same session rendered twice would not match to the last bit. The estimated plans
    cost about a tenth more time per transform.

    The time-domain arrays take the direct path when aligned for FFTW's SIMD code (as
    alignedAllocate() aligns them), and go through a copy otherwise. fft() and ifft() use
    internal scratch, so one instance must not be used from two threads at once;
    different instances may run concurrently. init() and reset() are not real-time safe. */
class FftwRealFFT
{
public:
    FftwRealFFT() = default;
    ~FftwRealFFT();

    FftwRealFFT (const FftwRealFFT&) = delete;
    FftwRealFFT& operator= (const FftwRealFFT&) = delete;

    /** Plans the transforms; size must be a power of two, at least 2. */
    bool init (std::size_t size);
    void reset();

    std::size_t getSize() const { return size; }
    static std::size_t complexSizeFor (std::size_t size) { return size / 2 + 1; }

    /** data: size samples in, left unchanged; re/im: complexSizeFor (size) bins out. */
    void fft (const float* data, float* re, float* im);

    /** re/im: complexSizeFor (size) bins in, left unchanged; data: size samples out. */
    void ifft (float* data, const float* re, const float* im);

private:
    std::size_t size = 0;
    fftwf_plan_s* forwardPlan = nullptr;
    fftwf_plan_s* inversePlan = nullptr;
    float* scratchData = nullptr;
    float* scratchSpectrum = nullptr; // interleaved re, im pairs
};

} // namespace fftconvolver
