// The engine's two FFT back ends side by side: one forward and one inverse transform per
// iteration (what each convolver block costs in FFTs), at every size the plug-in's
// convolvers use. FFTW runs as the engine ran it (FftwRealFFT): estimated plans, and the
// copies between FFTW's interleaved spectra and the engine's split ones.
//
//   build/bench/dazeduv_bench --benchmark_filter=FftPair --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// "ratio" is our time over FFTW's, measured in the same run: on the "own" rows it takes
// the latest FFTW row of the same size, which runs right before.
#include <fftconvolver/FftwRealFFT.h>
#include <fftconvolver/SplitComplex.h>
#include <fftconvolver/SplitRealFFT.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <random>
#include <string>

namespace
{
    constexpr std::size_t convolverSizes[] = { 128, 512, 2048, 16384, 131072 };

    /** Seconds per pair of FFTW's latest run of each size. */
    std::map<std::size_t, double>& fftwSecondsPerPair()
    {
        static std::map<std::size_t, double> seconds;
        return seconds;
    }

    template <typename FFT>
    void fftPair (benchmark::State& state, std::size_t size, bool isFftw)
    {
        FFT fft;

        if (! fft.init (size))
        {
            state.SkipWithError ("init failed");
            return;
        }

        fftconvolver::AlignedBuffer data, result;
        fftconvolver::SplitComplexArray spectrum;
        data.allocate (size);
        result.allocate (size);
        spectrum.allocate (1, FFT::complexSizeFor (size));

        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (std::size_t i = 0; i < size; ++i)
            data.get()[i] = noise (random);

        const auto start = std::chrono::steady_clock::now();

        for (auto _ : state)
        {
            fft.fft (data.get(), spectrum.re (0), spectrum.im (0));
            fft.ifft (result.get(), spectrum.re (0), spectrum.im (0));
            benchmark::ClobberMemory();
        }

        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count()
                             / static_cast<double> (state.iterations());

        if (isFftw)
            fftwSecondsPerPair()[size] = seconds;
        else if (const auto fftw = fftwSecondsPerPair().find (size); fftw != fftwSecondsPerPair().end())
            state.counters["ratio"] = seconds / fftw->second;
    }

    const bool registered = []
    {
        for (const auto size : convolverSizes)
        {
            const auto suffix = "/" + std::to_string (size);
            benchmark::RegisterBenchmark (("FftPair/fftw" + suffix).c_str(), fftPair<fftconvolver::FftwRealFFT>, size, true)
                ->Unit (benchmark::kMicrosecond);
            benchmark::RegisterBenchmark (("FftPair/own" + suffix).c_str(), fftPair<fftconvolver::SplitRealFFT>, size, false)
                ->Unit (benchmark::kMicrosecond);
        }

        return true;
    }();
} // namespace
