#pragma once

#include "dsp/FlavourModule.h"

#include <zavida_core/zavida_core.h>

/** Keeps the reverb's tail in step with its parameter, off the audio thread. A change made
    on the message thread (the window) and every preset load put the tail in place there
    and then, so the sound is right when they return; a change the host made on the audio
    thread or a thread of its own reaches here on the message thread soon after, and the
    reverb fades over to it. */
class ReverbTailFollower : private zavida::ParameterManager::Listener,
                           private zavida::PresetManager::Listener
{
public:
    ReverbTailFollower (zavida::ParameterManager& parameters, zavida::PresetManager& presets, FlavourModule& flavour);
    ~ReverbTailFollower() override;

    static constexpr const char* parameterId = "flavour_reverb_tail";

    /** Loads the tail the parameter holds now, on the calling thread. */
    void follow();

private:
    void parameterChanged (const juce::String& id, float value) override;
    void presetLoaded (const std::optional<zavida::Preset>&) override;
    void presetListUpdated() override {}

    zavida::ParameterManager& parameterManager;
    FlavourModule& flavourModule;
    zavida::PresetManager::ListenerRegistration presetRegistration;

    JUCE_DECLARE_NON_COPYABLE (ReverbTailFollower)
};
