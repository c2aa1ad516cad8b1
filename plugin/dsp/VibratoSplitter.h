#pragma once

#include "ThiranDelay.h"

#include <zavida_core/zavida_core.h>

/** A slow stereo vibrato: a delay swept between 0 and 7 ms by a 0.5 Hz sine, the
    two channels a quarter period apart. Outputs only the modulated signal. */
class VibratoSplitter : public zavida::MixableEffectBase
{
public:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    /** Moves the sweep on by numSamples as processing them would have, when the block ran
        in the last block processed (the chain sleeps through silence; the sweep does not). */
    void advanceWhileAsleep (int numSamples) noexcept;

    float maxDepthSamples = 0.0f;
    float depth = 1.0f;
    ThiranDelay modulatedDelay;
    std::array<float, 2> phase { juce::MathConstants<float>::halfPi, 0.0f };
    std::array<float, 2> phaseIncrement { 0.0f, 0.0f };

private:
    void advancePhase (size_t channel, int numSamples) noexcept;

    int lastNumChannels = 0;
};
