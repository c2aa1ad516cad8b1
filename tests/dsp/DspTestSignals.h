/*
 * Makes the test buffers, feeds them to a processor in host-sized blocks and measures what comes
 * out. A typical test prepares its processor with spec, generates a signal, runs it through
 * inBlocks, which changes the buffer in place, and then reads the tail, where the start-up
 * transient has died away.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** Signals and measurements shared by the DSP tests. */
namespace DspTestSignals
{
    inline juce::dsp::ProcessSpec spec (double sampleRate, int maximumBlock, int channels = 2)
    {
        return { sampleRate, static_cast<juce::uint32> (maximumBlock), static_cast<juce::uint32> (channels) };
    }

    inline juce::AudioBuffer<float> sine (double frequency, double sampleRate, int numSamples, float amplitude = 0.5f,
                                          int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            /* The phase is computed from the index in double precision, so it does not drift over
               long buffers. It starts at 0 and is the same on each channel. */
            const auto value = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i, value);
        }

        return buffer;
    }

    inline juce::AudioBuffer<float> constant (float value, int numSamples, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);

        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, numSamples);

        return buffer;
    }

    inline juce::AudioBuffer<float> noise (int numSamples, int channels = 2, int seed = 7, float amplitude = 0.5f)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        /* A fixed seed makes the noise repeatable: two calls with equal arguments return equal
           buffers. Channels are drawn one after the other, so they differ from each other. */
        juce::Random random (seed);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));

        return buffer;
    }

    /** Feeds a buffer through a processing function in blocks of a given size. */
    template <typename Process>
    void inBlocks (juce::AudioBuffer<float>& buffer, int blockSize, Process&& process)
    {
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const auto length = juce::jmin (blockSize, buffer.getNumSamples() - start);
            /* The block refers to the buffer's own memory, so results land in the buffer. The last
               block may be shorter: 1000 samples in blocks of 256 end with one of 232. */
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
            process (block);
        }
    }

    /** Peak magnitude of one channel over the last `length` samples, in dB. */
    inline float tailPeakDb (const juce::AudioBuffer<float>& buffer, int length, int channel = 0)
    {
        /* The length must not exceed the buffer's, or the start becomes negative. Silence reads as
           -200 dB. */
        const auto start = buffer.getNumSamples() - length;
        return juce::Decibels::gainToDecibels (buffer.getMagnitude (channel, start, length), -200.0f);
    }

    inline bool allFinite (const juce::AudioBuffer<float>& buffer, int start = 0)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = start; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;

        return true;
    }
}
