// Our FFT against FFTW's, on their own and under the convolution engine. Built where
// FFTW exists: the program links the engine on the chosen back end and, beside it, a
// copy of the engine on FFTW (FftwEngineConvolution.h).
#include "DecayingNoise.h"
#include "FftwEngineConvolution.h"

#include <fftconvolver/AudioFFT.h>
#include <fftconvolver/FftwRealFFT.h>
#include <fftconvolver/SplitRealFFT.h>
#include <fftconvolver/TwoStageFFTConvolver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

namespace fft_backend_agreement_tests
{
namespace
{
    /** Uniform noise at -12 dBFS peak. */
    std::vector<float> quietNoise (std::size_t length, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-0.25f, 0.25f);
        std::vector<float> v (length);

        for (auto& x : v)
            x = uniform (random);

        return v;
    }

    std::vector<float> withUnitEnergy (std::vector<float> response)
    {
        double energy = 0.0;

        for (const auto x : response)
            energy += static_cast<double> (x) * x;

        const auto gain = static_cast<float> (1.0 / std::sqrt (energy));

        for (auto& x : response)
            x *= gain;

        return response;
    }

    std::vector<float> convolveOnOurEngine (const std::vector<float>& response, const std::vector<float>& input,
                                            std::size_t headBlockSize, const std::vector<std::size_t>& stageBlockSizes,
                                            std::size_t hostBlockSize)
    {
        fftconvolver::TwoStageFFTConvolver::Partitioning partitioning;
        partitioning.headBlockSize = headBlockSize;

        for (const auto size : stageBlockSizes)
            partitioning.stageBlockSizes[partitioning.numStages++] = size;

        fftconvolver::TwoStageFFTConvolver convolver;
        std::vector<float> output (input.size());
        EXPECT_TRUE (convolver.init (partitioning, response.data(), response.size()));

        for (std::size_t pos = 0; pos < input.size(); pos += hostBlockSize)
            convolver.process (input.data() + pos, output.data() + pos, std::min (hostBlockSize, input.size() - pos));

        return output;
    }

    double largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        double difference = 0.0;

        for (std::size_t i = 0; i < a.size(); ++i)
            difference = std::max (difference, std::abs (static_cast<double> (a[i]) - b[i]));

        return difference;
    }

    struct EngineCase
    {
        const char* name;
        std::size_t responseLength, signalLength, headBlockSize;
        std::vector<std::size_t> stageBlockSizes;
    };

    // The plug-in's cuts at 48 kHz (Convolver::partitioningFor), so that every transform
    // size it uses runs: a 3 s tail, and one long enough for the stage of 65536.
    const EngineCase engineCases[] = {
        { "0.5 s, uniform partitions of 512", 24000, 40000, 512, {} },
        { "3 s, 64/256/1024/8192", 144000, 160000, 64, { 256, 1024, 8192 } },
        { "11 s, 64/256/1024/8192/65536", 8 * 65536, 200000, 64, { 256, 1024, 8192, 65536 } },
    };

    bool engineRunsOnFftw()
    {
        return std::is_same_v<fftconvolver::AudioFFT, fftconvolver::FftwRealFFT>;
    }
} // namespace

TEST (FftBackends, SpectraAgreeAtEveryConvolverSize)
{
    for (const std::size_t size : { 128u, 512u, 2048u, 16384u, 131072u })
    {
        SCOPED_TRACE ("size " + std::to_string (size));
        const auto bins = size / 2 + 1;
        const auto signal = quietNoise (size, static_cast<unsigned> (size));

        fftconvolver::SplitRealFFT ours;
        fftconvolver::FftwRealFFT fftw;
        ASSERT_TRUE (ours.init (size));
        ASSERT_TRUE (fftw.init (size));

        std::vector<float> ourRe (bins), ourIm (bins), fftwRe (bins), fftwIm (bins), ourBack (size), fftwBack (size);
        ours.fft (signal.data(), ourRe.data(), ourIm.data());
        fftw.fft (signal.data(), fftwRe.data(), fftwIm.data());

        double binsEnergy = 0.0, spectrumDifference = 0.0;

        for (std::size_t k = 0; k < bins; ++k)
        {
            binsEnergy += static_cast<double> (fftwRe[k]) * fftwRe[k] + static_cast<double> (fftwIm[k]) * fftwIm[k];
            spectrumDifference = std::max (spectrumDifference, std::hypot (static_cast<double> (ourRe[k]) - fftwRe[k], static_cast<double> (ourIm[k]) - fftwIm[k]));
        }

        // measured: under 9e-7 of the bins' RMS
        EXPECT_LT (spectrumDifference / std::sqrt (binsEnergy / static_cast<double> (bins)), 2.0e-6);

        // each inverse from the same (FFTW's) spectrum
        ours.ifft (ourBack.data(), fftwRe.data(), fftwIm.data());
        fftw.ifft (fftwBack.data(), fftwRe.data(), fftwIm.data());
        EXPECT_LT (largestDifference (ourBack, fftwBack) / static_cast<double> (size), 1.0e-6);
    }
}

TEST (FftBackends, ConvolutionsAgreeWithinAMillionthAtSignalLevel)
{
    if (engineRunsOnFftw())
        GTEST_SKIP() << "this build's engine runs on FFTW itself";

    // A response of unit energy keeps the output at the input's level, as the plug-in
    // plays its tails; there the back ends differ by 2.5e-7 at most (measured).
    unsigned seed = 1;

    for (const auto& c : engineCases)
    {
        SCOPED_TRACE (c.name);
        const auto response = withUnitEnergy (decayingNoise (c.responseLength, seed++));
        const auto input = quietNoise (c.signalLength, seed++);

        const auto ours = convolveOnOurEngine (response, input, c.headBlockSize, c.stageBlockSizes, 512);
        const auto fftw = convolveOnFftwEngine (response, input, c.headBlockSize, c.stageBlockSizes, 512);
        ASSERT_EQ (fftw.size(), input.size());
        EXPECT_LT (largestDifference (ours, fftw), 1.0e-6);
    }
}

TEST (FftBackends, ConvolutionIsAsCloseToExactAsOnFftwAtAnyLevel)
{
    if (engineRunsOnFftw())
        GTEST_SKIP() << "this build's engine runs on FFTW itself";

    // A raw 3 s response of samples up to 1 sends the output to about 60, where a float's
    // step is 4e-6: no float engine comes within a millionth of another there (both are
    // about 1.3e-5 from exact). What must hold is that ours is as close to exact.
    const auto& c = engineCases[1];
    const auto response = decayingNoise (c.responseLength, 11);
    const auto input = quietNoise (c.signalLength, 12);

    const auto ours = convolveOnOurEngine (response, input, c.headBlockSize, c.stageBlockSizes, 512);
    const auto fftw = convolveOnFftwEngine (response, input, c.headBlockSize, c.stageBlockSizes, 512);
    ASSERT_EQ (fftw.size(), input.size());

    // exact sums at every 97th sample once the whole response is in play
    double ourError = 0.0, fftwError = 0.0;

    for (auto n = c.responseLength; n < input.size(); n += 97)
    {
        double exact = 0.0;

        for (std::size_t k = 0; k < response.size(); ++k)
            exact += static_cast<double> (response[k]) * input[n - k];

        ourError = std::max (ourError, std::abs (ours[n] - exact));
        fftwError = std::max (fftwError, std::abs (fftw[n] - exact));
    }

    EXPECT_LT (ourError, 1.25 * fftwError);
}
} // namespace fft_backend_agreement_tests
