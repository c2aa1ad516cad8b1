#pragma once

#include "dsp/FlavourModule.h"

#include <zavida_core/zavida_core.h>

/** Keeps the reverb's tail in step with its parameter, off the audio thread. A change made
    on a thread that may wait (a restored session, a preset, the window, a host's own
    thread) loads the tail there and then, so the sound is right when the change returns;
    a change the host made on the audio thread reaches here on the message thread soon
    after, and the reverb fades over to it. */
class ReverbTailFollower : private zavida::ParameterManager::Listener
{
public:
    ReverbTailFollower (zavida::ParameterManager& manager, FlavourModule& flavour);
    ~ReverbTailFollower() override;

    static constexpr const char* parameterId = "flavour_reverb_tail";

private:
    void parameterChanged (const juce::String& id, float value) override;

    zavida::ParameterManager& parameterManager;
    FlavourModule& flavourModule;

    JUCE_DECLARE_NON_COPYABLE (ReverbTailFollower)
};
