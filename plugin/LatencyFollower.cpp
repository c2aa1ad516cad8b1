#include "LatencyFollower.h"

LatencyFollower::LatencyFollower (zavida::ParameterManager& parameters, juce::AudioProcessor& processor, zavida::Effect& effect)
    : parameterManager (parameters), audioProcessor (processor), chain (effect)
{
    parameterManager.addParameterListener (parameterId, this);
}

LatencyFollower::~LatencyFollower()
{
    parameterManager.removeParameterListener (parameterId, this);
}

void LatencyFollower::follow()
{
    audioProcessor.setLatencySamples (chain.getLatencySamples (static_cast<int> (parameterManager.getValue (parameterId))));
}

void LatencyFollower::parameterChanged (const juce::String&, float)
{
    follow();
}
