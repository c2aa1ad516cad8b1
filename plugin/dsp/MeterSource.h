#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** A module that publishes meter levels: the largest sample value (signed, not the
    magnitude) of the first and second channel of its last block. Written by the
    audio thread, read by the editor's meters without a lock. */
class MeterSource
{
public:
    virtual ~MeterSource() = default;

    std::atomic<float> levelLeft { 0.0f };
    std::atomic<float> levelRight { 0.0f };

protected:
    /** One channel reports its level on both sides; an empty block reports 0. */
    void measureLevels (const juce::AudioBuffer<float>& buffer) noexcept
    {
        const auto numSamples = buffer.getNumSamples();

        if (numSamples <= 0 || buffer.getNumChannels() == 0)
        {
            levelLeft.store (0.0f, std::memory_order_relaxed);
            levelRight.store (0.0f, std::memory_order_relaxed);
            return;
        }

        const auto left = juce::FloatVectorOperations::findMaximum (buffer.getReadPointer (0), numSamples);
        const auto right = buffer.getNumChannels() > 1
                               ? juce::FloatVectorOperations::findMaximum (buffer.getReadPointer (1), numSamples)
                               : left;

        levelLeft.store (left, std::memory_order_relaxed);
        levelRight.store (right, std::memory_order_relaxed);
    }
};
