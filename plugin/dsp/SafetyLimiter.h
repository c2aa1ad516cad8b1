#pragma once

#include "ExponentialRateSmoother.h"

#include <zavida_core/zavida_core.h>

/** Keeps every channel at or below full scale: instant attack, 250 ms release, no
    lookahead, each channel on its own. */
class SafetyLimiter : public zavida::MixableEffectBase
{
public:
    SafetyLimiter();

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    ExponentialRateSmoother divisorSmoother;
    float ceiling = 1.0f;
};
