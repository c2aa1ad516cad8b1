#include "ExponentialRateSmoother.h"

float ExponentialRateSmoother::coefficientFor (float timeMs, float rate)
{
    if (timeMs == 0.0f)
        return 1.0f;

    return 1.0f - std::exp (-1.0f / (timeMs * 0.001f * rate));
}

void ExponentialRateSmoother::init (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = static_cast<float> (spec.sampleRate);
    // every value starts again from 0, as in a new instance: a preparation starts a new stream
    state.assign (spec.numChannels, 0.0f);
    riseCoeff = coefficientFor (riseMs, sampleRate);
    fallCoeff = coefficientFor (fallMs, sampleRate);
}
