#pragma once

#include <ProcessTransform.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

/** What a steady tone through a nonlinearity turned into: its harmonics and the strongest
    component that is none of them (what folded back from above the audio band). */
namespace toneanalysis
{
    constexpr double sampleRate = 48000.0;
    constexpr int fftOrder = 16;
    constexpr int fftSize = 1 << fftOrder;

    /** Magnitudes of a Blackman-Harris windowed spectrum, scaled so a sine reads its
        amplitude at its peak. */
    inline std::vector<double> spectrum (const float* samples)
    {
        const auto& fft = dazeduv::host::processTransform (fftOrder);
        std::vector<float> data (2 * fftSize, 0.0f);
        double windowSum = 0.0;

        for (int i = 0; i < fftSize; ++i)
        {
            const auto r = juce::MathConstants<double>::twoPi * i / fftSize;
            const auto w = 0.35875 - 0.48829 * std::cos (r) + 0.14128 * std::cos (2 * r) - 0.01168 * std::cos (3 * r);
            data[(size_t) i] = static_cast<float> (samples[i] * w);
            windowSum += w;
        }

        fft.performFrequencyOnlyForwardTransform (data.data());
        std::vector<double> magnitudes (fftSize / 2 + 1);

        for (size_t k = 0; k < magnitudes.size(); ++k)
            magnitudes[k] = 2.0 * data[k] / windowSum;

        return magnitudes;
    }

    struct ToneAnalysis
    {
        double fundamentalDb = 0.0;
        double worstInharmonicDb = -300.0; // relative to the fundamental, below 20 kHz
        double worstAt = 0.0;
        std::vector<double> harmonicsDb;   // relative to the fundamental, 2nd and up below 20 kHz
    };

    inline ToneAnalysis analyse (const float* samples, double frequency)
    {
        const auto magnitudes = spectrum (samples);
        const auto binOf = [] (double hz) { return static_cast<int> (std::lround (hz * fftSize / sampleRate)); };
        const auto peakNear = [&] (double hz)
        {
            double peak = 0.0;

            for (int k = juce::jmax (0, binOf (hz) - 6); k <= juce::jmin (fftSize / 2, binOf (hz) + 6); ++k)
                peak = juce::jmax (peak, magnitudes[(size_t) k]);

            return peak;
        };

        ToneAnalysis result;
        const auto fundamental = peakNear (frequency);
        result.fundamentalDb = juce::Decibels::gainToDecibels (fundamental, -300.0);

        std::vector<bool> harmonic (magnitudes.size(), false);

        for (int n = 1; n * frequency < sampleRate / 2; ++n)
        {
            for (int k = juce::jmax (0, binOf (n * frequency) - 8); k <= juce::jmin (fftSize / 2, binOf (n * frequency) + 8); ++k)
                harmonic[(size_t) k] = true;

            if (n > 1 && n * frequency < 20000.0)
                result.harmonicsDb.push_back (juce::Decibels::gainToDecibels (peakNear (n * frequency) / fundamental, -300.0));
        }

        for (int k = binOf (20.0); k <= binOf (20000.0); ++k)
        {
            if (harmonic[(size_t) k])
                continue;

            const auto db = juce::Decibels::gainToDecibels (magnitudes[(size_t) k] / fundamental, -300.0);

            if (db > result.worstInharmonicDb)
            {
                result.worstInharmonicDb = db;
                result.worstAt = k * sampleRate / fftSize;
            }
        }

        return result;
    }
}
