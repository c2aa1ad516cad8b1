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

    /** Fully recovered from any limiting (or not run since its run flag was cleared). */
    bool isAtRest() const noexcept
    {
        return ! hasRunSinceCleared()
               || std::all_of (divisorSmoother.state.begin(), divisorSmoother.state.end(), [] (float d) { return d == 1.0f; });
    }

    ExponentialRateSmoother divisorSmoother;
    float ceiling = 1.0f;
};
