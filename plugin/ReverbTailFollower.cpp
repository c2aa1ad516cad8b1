#include "ReverbTailFollower.h"

ReverbTailFollower::ReverbTailFollower (zavida::ParameterManager& manager, FlavourModule& flavour)
    : parameterManager (manager), flavourModule (flavour)
{
    parameterManager.addParameterListener (parameterId, this);
}

ReverbTailFollower::~ReverbTailFollower()
{
    parameterManager.removeParameterListener (parameterId, this);
}

void ReverbTailFollower::parameterChanged (const juce::String&, float value)
{
    flavourModule.loadTail (static_cast<int> (value));
}
