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

    /** The spread amount arrived (or not run since its run flag was cleared); the line is
        short enough to have emptied by the time a silent chain asks. */
    bool isAtRest() const noexcept
    {
        return ! hasRunSinceCleared()
               || std::all_of (spreadSmoother.state.begin(), spreadSmoother.state.end(), [this] (float a) { return a == spreadAmount; });
    }

    LinearDelay line;
    float delayMs = 7.5f;
    float spreadAmount = 0.0f;
    ExponentialRateSmoother spreadSmoother;
    float highCutHz = 20000.0f;

private:
    double sampleRate = 48000.0;
};
