#pragma once

#include <zavida_core/zavida_core.h>

/** Folds every channel into their average; its mix sets how much of the image stays. */
class StereoToMono : public zavida::MixableEffectBase
{
public:
    void initialize (const juce::dsp::ProcessSpec&) override {}

    void processBuffer (juce::AudioBuffer<float>& buffer) override
    {
        const auto numChannels = buffer.getNumChannels();

        if (numChannels < 2)
            return;

        const auto numSamples = buffer.getNumSamples();
        buffer.applyGain (1.0f / static_cast<float> (numChannels));

        for (int channel = 1; channel < numChannels; ++channel)
            buffer.addFrom (0, 0, buffer, channel, 0, numSamples);

        for (int channel = 1; channel < numChannels; ++channel)
            buffer.copyFrom (channel, 0, buffer, 0, 0, numSamples);
    }
};
