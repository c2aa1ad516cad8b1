#include "LatencyFollower.h"

LatencyFollower::LatencyFollower (zavida::ParameterManager& parameters, juce::AudioProcessor& processor, zavida::Effect& effect,
                                  std::function<bool()> audioThreadCheck)
    : parameterManager (parameters), audioProcessor (processor), chain (effect),
      qualityParameter (parameters.getParam (parameterId)), mayBeOnAudioThread (std::move (audioThreadCheck))
{
    parameterManager.addParameterListener (parameterId, this);

    if (qualityParameter != nullptr)
        qualityParameter->addListener (this);
}

LatencyFollower::~LatencyFollower()
{
    if (qualityParameter != nullptr)
        qualityParameter->removeListener (this);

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

void LatencyFollower::parameterValueChanged (int, float)
{
    // A host sets the quality before it activates an instance and asks for the delay
    // before the first block: told at once. Telling the host means calling it, which the
    // audio thread never does; a change from there arrives through parameterChanged().
    if (! mayBeOnAudioThread())
        follow();
}
