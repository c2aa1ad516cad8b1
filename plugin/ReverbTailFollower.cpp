/*
 * Passes the tail parameter's value to the flavour module: a parameter change hands over the value
 * it came with, while a preset load goes through follow(), which reads it back from the parameter
 * manager.
 */
#include "ReverbTailFollower.h"

ReverbTailFollower::ReverbTailFollower (zavida::ParameterManager& parameters, zavida::PresetManager& presets,
                                        FlavourModule& flavour)
    : parameterManager (parameters), flavourModule (flavour), presetRegistration (presets.addListener (*this))
{
    parameterManager.addParameterListener (parameterId, this);
}

ReverbTailFollower::~ReverbTailFollower()
{
    parameterManager.removeParameterListener (parameterId, this);
}

void ReverbTailFollower::follow()
{
    // The cast drops any fraction, so 2.9 loads tail 2.
    flavourModule.loadTail (static_cast<int> (parameterManager.getValue (parameterId)));
}

void ReverbTailFollower::parameterChanged (const juce::String&, float value)
{
    flavourModule.loadTail (static_cast<int> (value));
}

void ReverbTailFollower::presetLoaded (const std::optional<zavida::Preset>&)
{
    follow();
}
