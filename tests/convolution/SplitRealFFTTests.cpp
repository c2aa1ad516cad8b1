#include <fftconvolver/SplitRealFFT.h>
#include <fftconvolver/UnitRoot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace split_real_fft_tests
{
using fftconvolver::SplitRealFFT;

namespace
{
    using Complex = std::complex<double>;
    constexpr double pi = 3.14159265358979323846;

    /** The DFT in double precision (radix 2, twiddles straight from std::polar): a
        reference some nine orders of magnitude finer than a float transform. */
    std::vector<Complex> referenceDft (std::vector<Complex> x)
    {
        const auto n = x.size();

        if (n == 1)
            return x;

        std::vector<Complex> even (n / 2), odd (n / 2);

        for (std::size_t i = 0; i < n / 2; ++i)
        {
            even[i] = x[2 * i];
            odd[i] = x[2 * i + 1];
        }

        even = referenceDft (even);
        odd = referenceDft (odd);

        for (std::size_t k = 0; k < n / 2; ++k)
        {
            const auto twiddled = std::polar (1.0, -2.0 * pi * static_cast<double> (k) / static_cast<double> (n)) * odd[k];
            x[k] = even[k] + twiddled;
            x[k + n / 2] = even[k] - twiddled;
        }

        return x;
    }

    std::vector<float> noise (std::size_t length, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> v (length);

        for (auto& x : v)
            x = uniform (random);

        return v;
    }

    double rmsOf (const std::vector<float>& x)
    {
        double sum = 0.0;

        for (const auto v : x)
            sum += static_cast<double> (v) * v;

        return std::sqrt (sum / static_cast<double> (x.size()));
    }

    /** An FNV-1a hash of the floats' bits. */
    std::uint64_t hashOf (const float* x, std::size_t count, std::uint64_t hash = 14695981039346656037ull)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, x + i, sizeof (bits));
            hash = (hash ^ bits) * 1099511628211ull;
        }

        return hash;
    }

    constexpr std::size_t convolverSizes[] = { 128, 512, 2048, 16384, 131072 };
} // namespace

TEST (SplitRealFFT, MatchesADoublePrecisionDftAtEverySize)
{
    // every power of two up to the largest the convolvers use: the one- to four-point
    // special cases, odd and even powers (which end in different passes)
    for (std::size_t size = 2; size <= 131072; size *= 2)
    {
        SCOPED_TRACE ("size " + std::to_string (size));
        const auto bins = size / 2 + 1;
        const auto signal = noise (size, static_cast<unsigned> (size));
        const auto rms = rmsOf (signal);

        SplitRealFFT fft;
        ASSERT_TRUE (fft.init (size));
        EXPECT_EQ (fft.getSize(), size);
        EXPECT_EQ (SplitRealFFT::complexSizeFor (size), bins);

        std::vector<float> re (bins), im (bins), back (size);
        fft.fft (signal.data(), re.data(), im.data());

        const auto expected = referenceDft (std::vector<Complex> (signal.begin(), signal.end()));
        double spectrumError = 0.0;

        for (std::size_t k = 0; k < bins; ++k)
            spectrumError = std::max (spectrumError, std::abs (Complex (re[k], im[k]) - expected[k]));

        // measured: up to 7e-7 of the bins' RMS, as FFTW's
        EXPECT_LT (spectrumError / (rms * std::sqrt (static_cast<double> (size))), 2.0e-6);
        EXPECT_EQ (im[0], 0.0f);
        EXPECT_EQ (im[bins - 1], 0.0f);

        // unscaled both ways: the round trip gives size times the signal
        fft.ifft (back.data(), re.data(), im.data());
        double roundTripError = 0.0;

        for (std::size_t i = 0; i < size; ++i)
            roundTripError = std::max (roundTripError, std::abs (back[i] / static_cast<double> (size) - signal[i]));

        // measured: up to 1.2e-6 of the signal's RMS
        EXPECT_LT (roundTripError / rms, 3.0e-6);
    }
}

TEST (SplitRealFFT, UnalignedArraysGiveTheSameBitsAndInputsAreLeftAlone)
{
    for (const auto size : convolverSizes)
    {
        const auto bins = size / 2 + 1;
        const auto signal = noise (size, 5);
        SplitRealFFT fft;
        ASSERT_TRUE (fft.init (size));

        std::vector<float> alignedRe (bins), alignedIm (bins), alignedBack (size);
        fft.fft (signal.data(), alignedRe.data(), alignedIm.data());
        fft.ifft (alignedBack.data(), alignedRe.data(), alignedIm.data());

        // every array one to three floats off the vector alignment, each by another amount
        for (const auto offset : { std::size_t (1), std::size_t (2), std::size_t (3) })
        {
            SCOPED_TRACE ("size " + std::to_string (size) + ", offset " + std::to_string (offset));
            const auto dataOffset = offset, reOffset = offset % 3 + 1, imOffset = (offset + 1) % 3 + 1;
            std::vector<float> data (size + 3), re (bins + 3), im (bins + 3), back (size + 3);
            std::copy (signal.begin(), signal.end(), data.begin() + static_cast<std::ptrdiff_t> (dataOffset));
            const auto dataBefore = data;

            fft.fft (data.data() + dataOffset, re.data() + reOffset, im.data() + imOffset);
            EXPECT_EQ (data, dataBefore);
            EXPECT_EQ (0, std::memcmp (re.data() + reOffset, alignedRe.data(), bins * sizeof (float)));
            EXPECT_EQ (0, std::memcmp (im.data() + imOffset, alignedIm.data(), bins * sizeof (float)));

            const auto reBefore = re, imBefore = im;
            fft.ifft (back.data() + dataOffset, re.data() + reOffset, im.data() + imOffset);
            EXPECT_EQ (re, reBefore);
            EXPECT_EQ (im, imBefore);
            EXPECT_EQ (0, std::memcmp (back.data() + dataOffset, alignedBack.data(), size * sizeof (float)));
        }
    }
}

TEST (SplitRealFFT, TheInverseIgnoresTheImaginaryPartsOfTheFirstAndLastBins)
{
    // They are zero in any real signal's spectrum; FFTW ignores them too.
    constexpr std::size_t size = 512, bins = size / 2 + 1;
    const auto signal = noise (size, 9);
    SplitRealFFT fft;
    ASSERT_TRUE (fft.init (size));

    std::vector<float> re (bins), im (bins), clean (size), dirty (size);
    fft.fft (signal.data(), re.data(), im.data());
    fft.ifft (clean.data(), re.data(), im.data());
    im[0] = 3.0f;
    im[bins - 1] = -5.0f;
    fft.ifft (dirty.data(), re.data(), im.data());

    EXPECT_EQ (clean, dirty);
}

TEST (SplitRealFFT, GivesTheSameBitsOnEveryMachine)
{
    // The hashes were taken on the Linux build. The transform has no code path chosen at
    // run time and rounds the same however the compiler vectorises it, so every x86-64
    // build (Windows' included) must give these bits: a session renders the same
    // everywhere. A deliberate change to the arithmetic changes them.
    const std::pair<std::size_t, std::uint64_t> expected[] = {
        { 128, 18277264783435127306ull }, { 512, 11475506701655654283ull }, { 2048, 15406205636844749247ull },
        { 16384, 213313980206924813ull }, { 131072, 3494296121855266894ull },
    };

    for (const auto& [size, hash] : expected)
    {
        // exact binary fractions from an integer sequence: no library's rounding involved
        std::vector<float> signal (size), re (size / 2 + 1), im (size / 2 + 1), back (size);
        std::uint32_t state = 12345;

        for (auto& x : signal)
        {
            state = state * 1664525u + 1013904223u;
            x = static_cast<float> (static_cast<std::int32_t> (state >> 8) - (1 << 23)) / static_cast<float> (1 << 23);
        }

        SplitRealFFT fft;
        ASSERT_TRUE (fft.init (size));
        fft.fft (signal.data(), re.data(), im.data());
        fft.ifft (back.data(), re.data(), im.data());

        const auto actual = hashOf (back.data(), size, hashOf (im.data(), im.size(), hashOf (re.data(), re.size())));
        EXPECT_EQ (actual, hash) << "size " << size;
    }
}

TEST (UnitRoot, AgreesWithTheLibraryAllTheWayRound)
{
    // the transforms use five of the eight octants; all of them are checked
    for (const auto n : { std::size_t (8), std::size_t (1024) })
    {
        for (std::size_t k = 0; k < n; ++k)
        {
            const auto angle = 2.0 * pi * static_cast<double> (k) / static_cast<double> (n);
            const auto root = fftconvolver::UnitRoot::of (k, n);
            EXPECT_NEAR (root.cos, std::cos (angle), 1.0e-15) << k << " / " << n;
            EXPECT_NEAR (root.sin, std::sin (angle), 1.0e-15) << k << " / " << n;
        }
    }
}

TEST (SplitRealFFT, RejectsSizesThatAreNotPowersOfTwo)
{
    SplitRealFFT fft;

    for (const auto size : { std::size_t (0), std::size_t (1), std::size_t (3), std::size_t (48), std::size_t (1000) })
    {
        EXPECT_FALSE (fft.init (size)) << size;
        EXPECT_EQ (fft.getSize(), 0u);
    }
}
} // namespace split_real_fft_tests
