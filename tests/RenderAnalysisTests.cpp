// The measurements the host tool's plot draws: levels over short windows and the
// long-term average spectrum, against signals whose answers are known.
#include <AverageSpectrum.h>
#include <WindowedLevels.h>

#include <gtest/gtest.h>

#include <cmath>

namespace render_analysis_tests
{
using namespace dazeduv::host;

namespace
{
    constexpr double rate = 48000.0;

    juce::AudioBuffer<float> sine (double frequency, float amplitude, int samples, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, samples);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate)));

        return buffer;
    }
}

TEST (RenderAnalysis, ASineReadsItsAmplitudeInAnyBandHoldingItAndNothingFarAway)
{
    // on a bin's centre, so the window's scalloping does not come into it
    const auto frequency = 86.0 * rate / AverageSpectrum::frameLength;
    const AverageSpectrum spectrum (sine (frequency, 0.5f, 48000), rate);

    EXPECT_NEAR (spectrum.decibelsBetween (frequency - 1.0, frequency + 1.0), -6.02, 0.05);
    EXPECT_NEAR (spectrum.decibelsBetween (100.0, 10000.0), -6.02, 0.05);
    EXPECT_LT (spectrum.decibelsBetween (5000.0, 6000.0), -100.0);

    // shorter than a frame: windowed whole and zero-padded, at the same level
    const AverageSpectrum shortSpectrum (sine (frequency, 0.5f, 1000), rate);
    EXPECT_NEAR (shortSpectrum.decibelsBetween (frequency - 30.0, frequency + 30.0), -6.02, 0.2);

    const AverageSpectrum silent (juce::AudioBuffer<float> (1, 0), rate);
    EXPECT_LT (silent.decibelsBetween (100.0, 200.0), -200.0);
}

TEST (RenderAnalysis, WindowLevelsCoverEverySampleOnceAndLeaveOutNonFiniteOnes)
{
    auto buffer = sine (1000.0, 0.5f, 4800 + 120); // ten 10 ms windows and a short one
    buffer.setSample (1, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (0, 20, std::numeric_limits<float>::infinity());

    const auto windows = measureWindowLevels (buffer, rate, 0.01);
    ASSERT_EQ (windows.size(), 11u);

    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_DOUBLE_EQ (windows[i].startSeconds, 0.01 * static_cast<double> (i));
        EXPECT_NEAR (windows[i].peak, 0.5f, 1.0e-3f) << i;
        EXPECT_NEAR (windows[i].rms, 0.5f / std::sqrt (2.0f), 1.0e-3f) << i;
    }

    EXPECT_DOUBLE_EQ (windows[10].startSeconds, 0.1);
    EXPECT_TRUE (measureWindowLevels (juce::AudioBuffer<float> (2, 0), rate).empty());
}
} // namespace render_analysis_tests
