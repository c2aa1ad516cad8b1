#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The ring of juce::dsp::DelayLine, laid out and stepped exactly as the framework's line
    does (positions run backwards, reads at position + whole delay), so the lines built on
    it compute what the framework's do, sample for sample. Positions step back with a
    comparison instead of the integer division the framework's line pays two or three
    times a sample. */
class DelayRing
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        numChannels = static_cast<int> (spec.numChannels);
        allocate();
    }

    void setMaximumDelayInSamples (int maximumDelayInSamples)
    {
        totalSize = juce::jmax (4, maximumDelayInSamples + 1);
        allocate();
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 1; }

    void reset() noexcept
    {
        std::fill (writePos.begin(), writePos.end(), 0);
        std::fill (readPos.begin(), readPos.end(), 0);
        std::fill (v.begin(), v.end(), 0.0f);
        std::fill (data.begin(), data.end(), 0.0f);
    }

    float getDelay() const noexcept { return delay; }

    void pushSample (int channel, float sample) noexcept
    {
        auto& position = writePos[static_cast<size_t> (channel)];
        data[static_cast<size_t> (channel * totalSize + position)] = sample;
        position = stepBack (position, totalSize);
    }

    /** Moves the line on as numSamples of silence pushed and popped would (the chain sleeps
        through silence); the interpolator's memory is left as it is. */
    void advanceBySilence (int channel, int numSamples) noexcept
    {
        // positions run backwards: the samples written are those just below the write
        // position, wrapping round the top of the ring
        const auto count = juce::jmin (juce::jmax (0, numSamples), totalSize);
        auto& write = writePos[static_cast<size_t> (channel)];
        auto* ring = data.data() + channel * totalSize;
        const auto belowWrite = juce::jmin (count, write + 1);
        std::fill (ring + write + 1 - belowWrite, ring + write + 1, 0.0f);
        std::fill (ring + totalSize - (count - belowWrite), ring + totalSize, 0.0f);
        advanceOverZeros (channel, numSamples);
    }

    /** As advanceBySilence(), for a ring that holds nothing but zeros already: only the
        positions move. */
    void advanceOverZeros (int channel, int numSamples) noexcept
    {
        // a block is shorter than the ring: no division in the usual case
        const auto samples = juce::jmax (0, numSamples);
        const auto step = samples < totalSize ? samples : samples % totalSize;

        for (auto* position : { &writePos[static_cast<size_t> (channel)], &readPos[static_cast<size_t> (channel)] })
        {
            *position -= step;

            if (*position < 0)
                *position += totalSize;
        }
    }

protected:
    /** The two samples a read with the current whole delay interpolates between. */
    void readPair (int channel, float& value1, float& value2) noexcept
    {
        // both positions lie below twice the ring's size
        cursor (channel).readPair (delayInt, value1, value2);
    }

    void advanceRead (int channel) noexcept
    {
        auto& position = readPos[static_cast<size_t> (channel)];
        position = stepBack (position, totalSize);
    }

    struct Split
    {
        float delay, fraction;
        int whole;
    };

    /** The delay limited to the ring and split into its whole and fractional parts. */
    Split split (float newDelayInSamples) const noexcept
    {
        const auto upperLimit = static_cast<float> (getMaximumDelayInSamples());
        const auto limited = juce::jlimit (0.0f, upperLimit, newDelayInSamples);
        const auto whole = static_cast<int> (std::floor (limited));
        return { limited, limited - static_cast<float> (whole), whole };
    }

    void splitDelay (float newDelayInSamples) noexcept
    {
        const auto parts = split (newDelayInSamples);
        delay = parts.delay;
        delayInt = parts.whole;
        delayFrac = parts.fraction;
    }

    /** Where a block-wise line reads and writes one channel: the ring's samples and its
        positions, to be held in registers for the block and handed back after it. */
    struct Cursor
    {
        float* samples;
        int size, write, read;

        void push (float sample) noexcept
        {
            samples[write] = sample;
            write = stepBack (write, size);
        }

        void readPair (int whole, float& value1, float& value2) const noexcept
        {
            auto index1 = read + whole;
            auto index2 = index1 + 1;

            if (index2 >= size)
            {
                index1 = index1 >= size ? index1 - size : index1;
                index2 -= size;
            }

            value1 = samples[index1];
            value2 = samples[index2];
        }

        void advanceRead() noexcept { read = stepBack (read, size); }
    };

    Cursor cursor (int channel) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        return { data.data() + channel * totalSize, totalSize, writePos[c], readPos[c] };
    }

    void store (int channel, const Cursor& c) noexcept
    {
        writePos[static_cast<size_t> (channel)] = c.write;
        readPos[static_cast<size_t> (channel)] = c.read;
    }

    std::vector<float> v; // interpolator state per channel, for lines that keep one
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;

private:
    static int stepBack (int position, int size) noexcept { return position == 0 ? size - 1 : position - 1; }

    void allocate()
    {
        data.assign (static_cast<size_t> (numChannels * totalSize), 0.0f);
        writePos.assign (static_cast<size_t> (numChannels), 0);
        readPos.assign (static_cast<size_t> (numChannels), 0);
        v.assign (static_cast<size_t> (numChannels), 0.0f);
    }

    std::vector<float> data;
    std::vector<int> writePos, readPos;
    int numChannels = 0;
    int totalSize = 4;
};
