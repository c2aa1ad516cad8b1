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
        position = stepBack (position);
    }

protected:
    /** The two samples a read with the current whole delay interpolates between. */
    void readPair (int channel, float& value1, float& value2) const noexcept
    {
        auto index1 = readPos[static_cast<size_t> (channel)] + delayInt;
        auto index2 = index1 + 1;

        // both lie below twice the ring's size
        if (index2 >= totalSize)
        {
            index1 = index1 >= totalSize ? index1 - totalSize : index1;
            index2 -= totalSize;
        }

        const auto* samples = data.data() + channel * totalSize;
        value1 = samples[index1];
        value2 = samples[index2];
    }

    void advanceRead (int channel) noexcept
    {
        auto& position = readPos[static_cast<size_t> (channel)];
        position = stepBack (position);
    }

    void splitDelay (float newDelayInSamples) noexcept
    {
        const auto upperLimit = static_cast<float> (getMaximumDelayInSamples());
        delay = juce::jlimit (0.0f, upperLimit, newDelayInSamples);
        delayInt = static_cast<int> (std::floor (delay));
        delayFrac = delay - static_cast<float> (delayInt);
    }

    std::vector<float> v; // interpolator state per channel, for lines that keep one
    float delay = 0.0f, delayFrac = 0.0f;
    int delayInt = 0;

private:
    int stepBack (int position) const noexcept { return position == 0 ? totalSize - 1 : position - 1; }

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
