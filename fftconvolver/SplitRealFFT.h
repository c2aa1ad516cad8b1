#pragma once

#include <cstddef>
#include <memory>

namespace fftconvolver
{

struct RealFFTTables;

/** Real-to-complex FFT of one power-of-two size, with spectra in split arrays, on no
    library but the standard one.

    A spectrum holds size / 2 + 1 bins: re[k] and im[k] for k = 0 .. size / 2. Neither
    direction is scaled, so ifft (fft (x)) gives size * x. The imaginary parts of the
    first and the last bin are ignored by ifft().

    The real transform runs as a complex one of half the size (even samples as the real
    parts, odd ones as the imaginary parts, StockhamTransform.h) and a pass that pulls
    the two interleaved spectra apart. Its loops run over contiguous floats and the
    compiler's vectoriser makes SSE2 code of them, which every x86-64 processor has, with
    no choice of code path at run time: each value is worked out by the same operations
    in the same order on every machine and by both GCC builds (Linux and MinGW), so the
    results agree to the bit. The twiddle factors (RealFFTTables) are shared by the
    instances of one size.

    The arrays passed in may have any alignment. fft() leaves data alone and ifft() leaves
    re and im alone, but both use the arrays they write, and a scratch array of their
    own, while they work: one instance must not be used from two threads at once;
    different instances may run concurrently. init() and reset() allocate and lock;
    fft() and ifft() neither allocate, lock nor call the system. */
class SplitRealFFT
{
public:
    SplitRealFFT() = default;
    ~SplitRealFFT();

    SplitRealFFT (const SplitRealFFT&) = delete;
    SplitRealFFT& operator= (const SplitRealFFT&) = delete;

    /** size must be a power of two, at least 2. */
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
    std::shared_ptr<const RealFFTTables> tables;
    float* scratch = nullptr; // size floats: the complex points, re then im
};

} // namespace fftconvolver
