#pragma once

#include "Convolver.h"

/** Diffusion: convolution with half a second of decaying generated noise, shaped by
    the envelope of the input. */
class SmearConvolver : public zavida::MixableEffectBase
{
public:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    /** Two channels of 0.5 s of noise falling from -6 dB to silence. */
    static juce::AudioBuffer<float> generateResponse (double sampleRate);

    /** The convolver at rest and the envelope fallen to nothing (or not run since its run
        flag was cleared). */
    bool isAtRest() const noexcept;
    void advanceWhileAsleep (std::uint64_t numSamples) noexcept { convolver.advanceWhileAsleep (numSamples); }

    juce::AudioBuffer<float> noiseResponse;
    Convolver convolver;
    std::vector<float> envelope;
    double sampleRate = 48000.0;
    double omega = 0.0;
    float attackMs = 5.0f;
    float releaseMs = 250.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    juce::AudioBuffer<float> detectorCopy;

protected:
    void settleParts() noexcept override { convolver.settle(); }
};
