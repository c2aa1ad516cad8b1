#include "Oversampler.h"

#include <gtest/gtest.h>

namespace oversampler_tests
{
namespace
{
    struct Case
    {
        int factor;
        bool halfSample;
        Oversampler::Design design;
    };

    const Case cases[] {
        { 2, false, { 0.42, 0.58, 50.0 } },
        { 4, true, { 0.42, 0.58, 70.0 } },
        { 8, true, { 0.42, 0.58, 70.0 } },
        { 8, false, { 0.42, 0.58, 70.0 } },
    };

    /** Runs a signal through the stage in blocks of varying length; at the high rate the
        processing either leaves the samples alone or, for a stage that counts half a
        sample, averages each with the one before (an antiderivative curve of a straight
        line does exactly that), and may add a tone of its own there. */
    std::vector<float> runThrough (Oversampler& stage, const Case& c, std::vector<float> signal, double highToneCycles = 0.0)
    {
        float previous = 0.0f;
        std::vector<float> output (signal.size());
        const int lengths[] { 1, 7, 64, 128, 33, 512 };
        size_t start = 0;
        long highIndex = 0;

        for (int b = 0; start < signal.size(); ++b)
        {
            const auto length = static_cast<int> (juce::jmin (static_cast<size_t> (lengths[b % 6]), signal.size() - start));
            auto* high = stage.upsample (0, signal.data() + start, length);

            for (int i = 0; i < length * c.factor; ++i, ++highIndex)
            {
                const auto x = high[i];

                if (c.halfSample)
                {
                    high[i] = 0.5f * (x + previous);
                    previous = x;
                }

                if (highToneCycles > 0.0)
                    high[i] += static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * highToneCycles * static_cast<double> (highIndex)));
            }

            stage.downsample (0, output.data() + start, length);
            start += static_cast<size_t> (length);
        }

        return output;
    }

    double rms (const std::vector<float>& x, size_t from)
    {
        double sum = 0.0;

        for (auto i = from; i < x.size(); ++i)
            sum += static_cast<double> (x[i]) * x[i];

        return std::sqrt (sum / static_cast<double> (x.size() - from));
    }
}

TEST (Oversampler, DelaysByItsWholeLatencyWithALinearPhase)
{
    for (const auto& c : cases)
    {
        Oversampler stage;
        stage.prepare (c.factor, c.design, 1, 512, c.halfSample);
        const auto latency = stage.getLatencySamples();
        ASSERT_GT (latency, 0);

        std::vector<float> impulse (static_cast<size_t> (4 * latency + 100), 0.0f);
        impulse[20] = 1.0f;
        const auto response = runThrough (stage, c, impulse);

        // the peak sits on the reported delay and the response mirrors around it
        const auto peak = std::max_element (response.begin(), response.end()) - response.begin();
        EXPECT_EQ (peak, 20 + latency) << c.factor;

        for (int k = 1; k <= latency; ++k)
            EXPECT_NEAR (response[(size_t) (peak - k)], response[(size_t) (peak + k)], 2.0e-6f) << c.factor << " " << k;
    }
}

TEST (Oversampler, PassesTheAudioBandAndStopsWhatWouldFoldIntoIt)
{
    const auto rate = 48000.0;

    for (const auto& c : cases)
    {
        Oversampler stage;
        stage.prepare (c.factor, c.design, 1, 512, c.halfSample);
        const auto latency = static_cast<size_t> (stage.getLatencySamples());

        for (auto hz : { 100.0, 1000.0, 10000.0, 19000.0, 20000.0 })
        {
            stage.reset();
            std::vector<float> sine (8192);

            for (size_t i = 0; i < sine.size(); ++i)
                sine[i] = static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * static_cast<double> (i) / rate));

            const auto output = runThrough (stage, c, sine);

            // the averaging a half-sample stage stands for is a gentle low-pass of its own
            const auto expected = c.halfSample ? std::cos (juce::MathConstants<double>::pi * hz / (rate * c.factor)) : 1.0;
            EXPECT_NEAR (juce::Decibels::gainToDecibels (rms (output, latency + 200) / (expected * std::sqrt (0.5))), 0.0, 0.05)
                << c.factor << " at " << hz;

            // the output is the input, delayed by the whole latency
            for (size_t i = latency + 200; i < output.size(); i += 97)
                ASSERT_NEAR (output[i] / expected, sine[i - latency], 0.01) << c.factor << " at " << hz;
        }

        // tones made at the high rate that would fold to 18 kHz and to 1 kHz are held down
        // by the stopband
        for (auto foldedFrom : { rate - 18000.0, rate - 1000.0 })
        {
            stage.reset();
            const auto output = runThrough (stage, c, std::vector<float> (8192, 0.0f), foldedFrom / (rate * c.factor));
            EXPECT_LT (juce::Decibels::gainToDecibels (rms (output, latency + 200) / std::sqrt (0.5)), -c.design.stopbandDb + 6.0)
                << c.factor << " folding from " << foldedFrom;
        }
    }
}
} // namespace oversampler_tests
