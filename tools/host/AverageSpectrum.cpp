/*
 * Averages the power of windowed, half-overlapping frames over time and channels, then reads the
 * level of a frequency band from it in decibels. The constructor does the whole analysis, and
 * decibelsBetween() only looks up the stored bins. The scaling makes a sine of amplitude 1 on a
 * bin's centre read about 0 dB.
 */
#include "AverageSpectrum.h"
#include "ProcessTransform.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace dazeduv::host
{
    AverageSpectrum::AverageSpectrum (const juce::AudioBuffer<float>& buffer, double rate)
        : sampleRate (rate), power (static_cast<size_t> (frameLength / 2 + 1), 0.0)
    {
        // A buffer shorter than a frame is windowed as a whole and zero-padded: a window
        // it filled only the start of would read it many dB too low.
        const auto numSamples = buffer.getNumSamples();
        const auto length = juce::jmin (numSamples, frameLength);

        // A window of length 1 would hold only a 0 and make the scale below 0 too. The power stays
        // at zero here, which reads as -300 dB.
        if (length < 2)
            return;

        std::vector<float> window (static_cast<size_t> (length));
        double windowSum = 0.0;

        for (size_t n = 0; n < window.size(); ++n)
        {
            // Dividing by length, not length - 1, makes the window periodic: length 4 gives 0,
            // 0.5, 1, 0.5, with the sum 2.
            window[n] = static_cast<float> (0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * static_cast<double> (n) / length));
            windowSum += window[n];
        }

        const auto& fft = processTransform (fftOrder);
        std::vector<float> frame (static_cast<size_t> (2 * frameLength));
        const auto hop = juce::jmax (1, length / 2);
        int frames = 0;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);

            // Only whole frames are taken; a buffer no longer than a frame gives exactly one.
            for (int start = 0; start + length <= numSamples; start += hop)
            {
                std::fill (frame.begin(), frame.end(), 0.0f);

                // A NaN or infinite sample stays zero in the frame, as it would otherwise spread
                // to every bin and remain in the sums.
                for (int n = 0; n < length; ++n)
                    if (std::isfinite (samples[start + n]))
                        frame[static_cast<size_t> (n)] = samples[start + n] * window[static_cast<size_t> (n)];

                fft.performFrequencyOnlyForwardTransform (frame.data(), true);

                for (size_t bin = 0; bin < power.size(); ++bin)
                    power[bin] += static_cast<double> (frame[bin]) * frame[bin];

                ++frames;
            }
        }

        // a sine of amplitude A peaks at A times half the window's sum
        const auto sineScale = windowSum / 2.0;

        // The scale divides twice because the bins hold squared magnitudes, and jmax covers a
        // buffer without channels.
        for (auto& value : power)
            value /= juce::jmax (1, frames) * sineScale * sineScale;
    }

    float AverageSpectrum::decibelsBetween (double lowHz, double highHz) const
    {
        const auto binWidth = sampleRate / frameLength;
        const auto last = static_cast<double> (power.size() - 1);
        // Both ends are held to existing bins, so a band wholly above half the sample rate reads
        // the last one.
        const auto lowBin = juce::jlimit (0.0, last, lowHz / binWidth);
        const auto highBin = juce::jlimit (0.0, last, highHz / binWidth);

        double strongest = 0.0;

        if (std::ceil (lowBin) <= std::floor (highBin))
        {
            // the band holds bins: its strongest, so that a tone reads its level however wide the band
            for (auto bin = static_cast<size_t> (std::ceil (lowBin)); bin <= static_cast<size_t> (std::floor (highBin)); ++bin)
                strongest = juce::jmax (strongest, power[bin]);
        }
        else
        {
            // No bin lies inside the band, so the power is interpolated at its centre: bins 3.2 to
            // 3.6 give 3.4, which is 0.6 of bin 3 plus 0.4 of bin 4.
            const auto centre = 0.5 * (lowBin + highBin);
            const auto below = static_cast<size_t> (std::floor (centre));
            const auto above = juce::jmin (below + 1, power.size() - 1);
            const auto fraction = centre - static_cast<double> (below);
            strongest = power[below] + fraction * (power[above] - power[below]);
        }

        return static_cast<float> (10.0 * std::log10 (juce::jmax (strongest, 1.0e-30)));
    }
}
