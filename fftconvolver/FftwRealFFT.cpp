/*
 * Runs FFTW's single-precision real transforms behind split re/im arrays. init() allocates two
 * scratch arrays and makes both plans on them; fft() and ifft() then execute those plans, on the
 * caller's time-domain array where its alignment allows, and convert between split and interleaved
 * bins in scratchSpectrum. Neither checks the plans, so a successful init() has to come first.
 * Planning and destroying take one process-wide mutex, while executing takes no lock.
 */
#include "FftwRealFFT.h"

#include <fftw3.h>

#include <algorithm>
#include <initializer_list>
#include <mutex>

namespace fftconvolver
{

namespace
{
    // Only FFTW's execute functions are thread-safe; planning and destroying plans
    // touch its global state. The mutex orders our own planning; the planner lock
    // FFTW installs on request also covers other code in the process planning through
    // the same library, which our mutex cannot see.
    std::mutex& planMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    void makePlannerThreadSafeOnce()
    {
        static std::once_flag once;
        std::call_once (once, [] { fftwf_make_planner_thread_safe(); });
    }

    bool isSimdAligned (const float* p)
    {
        // FFTW gives 0 for an address aligned like fftwf_malloc() memory, which is what the plans
        // are made on.
        return fftwf_alignment_of (const_cast<float*> (p)) == 0;
    }
} // namespace

FftwRealFFT::~FftwRealFFT()
{
    reset();
}

bool FftwRealFFT::init (std::size_t newSize)
{
    reset();

    // A power of two has a single bit set, so 8 & 7 is 0 and passes, while 12 & 11 is 8 and is
    // refused.
    if (newSize < 2 || (newSize & (newSize - 1)) != 0)
        return false;

    scratchData = static_cast<float*> (fftwf_malloc (newSize * sizeof (float)));
    // Two floats per bin: a size of 8 has 5 bins and takes 10 floats.
    scratchSpectrum = static_cast<float*> (fftwf_malloc (2 * complexSizeFor (newSize) * sizeof (float)));

    if (scratchData == nullptr || scratchSpectrum == nullptr)
    {
        reset();
        return false;
    }

    makePlannerThreadSafeOnce();

    {
        const std::lock_guard<std::mutex> lock (planMutex());
        auto* spectrum = reinterpret_cast<fftwf_complex*> (scratchSpectrum);
        const auto n = static_cast<int> (newSize);

        // Both plans are out of place and on aligned memory, so they may only be executed on
        // arrays that are distinct and aligned alike.
        forwardPlan = fftwf_plan_dft_r2c_1d (n, scratchData, spectrum, FFTW_ESTIMATE);
        inversePlan = fftwf_plan_dft_c2r_1d (n, spectrum, scratchData, FFTW_ESTIMATE);
    }

    // The lock's scope has ended by here: reset() takes the same non-recursive mutex and would
    // deadlock inside it. It also copes with just one of the plans having been made.
    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        reset();
        return false;
    }

    size = newSize;
    return true;
}

void FftwRealFFT::reset()
{
    {
        const std::lock_guard<std::mutex> lock (planMutex());

        if (forwardPlan != nullptr)
            fftwf_destroy_plan (forwardPlan);

        if (inversePlan != nullptr)
            fftwf_destroy_plan (inversePlan);
    }

    // Nulled so that a further reset(), such as the destructor's, does not destroy them twice.
    forwardPlan = nullptr;
    inversePlan = nullptr;

    for (auto* scratch : { scratchData, scratchSpectrum })
        if (scratch != nullptr)
            fftwf_free (scratch);

    scratchData = scratchSpectrum = nullptr;
    size = 0;
}

void FftwRealFFT::fft (const float* data, float* re, float* im)
{
    const auto bins = complexSizeFor (size);
    const float* in = data;

    if (! isSimdAligned (data))
    {
        std::copy_n (data, size, scratchData);
        in = scratchData;
    }

    // Out-of-place real-to-complex plans leave their input alone, hence the const_cast.
    fftwf_execute_dft_r2c (forwardPlan, const_cast<float*> (in), reinterpret_cast<fftwf_complex*> (scratchSpectrum));

    const auto* __restrict spectrum = scratchSpectrum;
    auto* __restrict outRe = re;
    auto* __restrict outIm = im;

    for (std::size_t k = 0; k < bins; ++k)
    {
        outRe[k] = spectrum[2 * k];
        outIm[k] = spectrum[2 * k + 1];
    }
}

void FftwRealFFT::ifft (float* data, const float* re, const float* im)
{
    const auto bins = complexSizeFor (size);
    auto* __restrict spectrum = scratchSpectrum;
    const auto* __restrict inRe = re;
    const auto* __restrict inIm = im;

    // Complex-to-real transforms destroy their input: only ever our scratch.
    for (std::size_t k = 0; k < bins; ++k)
    {
        spectrum[2 * k] = inRe[k];
        spectrum[2 * k + 1] = inIm[k];
    }

    // The plan may not write to an unaligned destination, so the result then goes through
    // scratchData, which is free during ifft().
    auto* out = isSimdAligned (data) ? data : scratchData;
    fftwf_execute_dft_c2r (inversePlan, reinterpret_cast<fftwf_complex*> (scratchSpectrum), out);

    if (out != data)
        std::copy_n (scratchData, size, data);
}

} // namespace fftconvolver
