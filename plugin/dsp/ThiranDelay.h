#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A delay line with first-order allpass (Thiran) interpolation, computing exactly what
    juce::dsp::DelayLine<float, Thiran> computes, sample for sample, with the same
    interface. The ring positions step back with a comparison instead of the integer
    division the framework's line pays two or three times a sample. */
class ThiranDelay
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

    void setDelay (float newDelayInSamples) noexcept
    {
        const auto upperLimit = static_cast<float> (getMaximumDelayInSamples());
        delay = juce::jlimit (0.0f, upperLimit, newDelayInSamples);
        delayInt = static_cast<int> (std::floor (delay));
        delayFrac = delay - static_cast<float> (delayInt);

        if (delayFrac < 0.618f && delayInt >= 1)
        {
            delayFrac++;
            delayInt--;
        }

        alpha = (1 - delayFrac) / (1 + delayFrac);
    }

    float getDelay() const noexcept { return delay; }

    void pushSample (int channel, float sample) noexcept
    {
        auto& position = writePos[static_cast<size_t> (channel)];
        data[static_cast<size_t> (channel * totalSize + position)] = sample;
        position = stepBack (position);
    }

    /** A negative delay keeps the one set last. */
    float popSample (int channel, float delayInSamples = -1.0f) noexcept
    {
        if (delayInSamples >= 0)
            setDelay (delayInSamples);

        auto& position = readPos[static_cast<size_t> (channel)];
        auto index1 = position + delayInt;
        auto index2 = index1 + 1;

        // both lie below twice the ring's size
        if (index2 >= totalSize)
        {
            index1 = index1 >= totalSize ? index1 - totalSize : index1;
            index2 -= totalSize;
        }

        const auto* samples = data.data() + channel * totalSize;
        const auto value1 = samples[index1];
        const auto value2 = samples[index2];
        auto& state = v[static_cast<size_t> (channel)];
        const auto output = delayFrac == 0 ? value1 : value2 + alpha * (value1 - state);
        state = output;
        position = stepBack (position);
        return output;
    }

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
    std::vector<float> v;
    int numChannels = 0;
    int totalSize = 4;
    float delay = 0.0f, delayFrac = 0.0f, alpha = 0.0f;
    int delayInt = 0;
};
