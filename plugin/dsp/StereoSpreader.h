#pragma once

#include "ExponentialRateSmoother.h"
#include "LinearDelay.h"

#include <zavida_core/zavida_core.h>

/** Widens the image with a short echo added to the first channel and taken from the others. */
class StereoSpreader : public zavida::MixableEffectBase
{
public:
    StereoSpreader();

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    LinearDelay line;
    float delayMs = 7.5f;
    float spreadAmount = 0.0f;
    ExponentialRateSmoother spreadSmoother;
    float highCutHz = 20000.0f;

private:
    double sampleRate = 48000.0;
};
