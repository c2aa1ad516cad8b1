#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace dazeduv::host
{
    /** The long-term average power spectrum of a buffer, all channels together:
        Hann-windowed frames, half overlapping, their power averaged (a buffer shorter
        than a frame is one frame). Scaled so that a sine of amplitude A shows
        20 log10 A in its band, whatever the length. */
    class AverageSpectrum
    {
    public:
        AverageSpectrum (const juce::AudioBuffer<float>& buffer, double sampleRate);

        /** The average power over the band between the two frequencies, in dB; very
            low for silence. A band narrower than a bin reads the bins around it. */
        float decibelsBetween (double lowHz, double highHz) const;

        double getNyquist() const noexcept { return sampleRate / 2.0; }

        static constexpr int fftOrder = 12;
        static constexpr int frameLength = 1 << fftOrder;

    private:
        double sampleRate;
        std::vector<double> power; // per bin, 0 .. frameLength / 2
    };
}
