#pragma once

#include "Effect.h"

#include <zavida_core/zavida_core.h>

/** Keeps the delay the host is told in step with the drive's quality, on the message
    thread: a change made there (the window, a preset, a restored session) is told at
    once, one the host automated on the audio thread soon after. */
class LatencyFollower : private zavida::ParameterManager::Listener
{
public:
    LatencyFollower (zavida::ParameterManager& parameters, juce::AudioProcessor& processor, zavida::Effect& effect);
    ~LatencyFollower() override;

    static constexpr const char* parameterId = "quality";

    /** Tells the processor the delay of the quality the parameter holds now. */
    void follow();

private:
    void parameterChanged (const juce::String& id, float value) override;

    zavida::ParameterManager& parameterManager;
    juce::AudioProcessor& audioProcessor;
    zavida::Effect& chain;

    JUCE_DECLARE_NON_COPYABLE (LatencyFollower)
};
