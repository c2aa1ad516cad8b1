#pragma once

#include "Effect.h"

#include <zavida_core/zavida_core.h>

/** Keeps the delay the host is told in step with the drive's quality. A quality set on
    the message thread (a host before it activates the instance, the window, a preset, a
    restored session) is told at once, before any preparation; one the host automated on
    the audio thread soon after, from the message thread. */
class LatencyFollower : private zavida::ParameterManager::Listener,
                        private juce::AudioProcessorParameter::Listener
{
public:
    /** mayBeOnAudioThread: whether the calling thread may be the one the host plays on. */
    LatencyFollower (zavida::ParameterManager& parameters, juce::AudioProcessor& processor, zavida::Effect& effect,
                     std::function<bool()> mayBeOnAudioThread);
    ~LatencyFollower() override;

    static constexpr const char* parameterId = "quality";

    /** Tells the processor the delay of the quality the parameter holds now. */
    void follow();

private:
    void parameterChanged (const juce::String& id, float value) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    zavida::ParameterManager& parameterManager;
    juce::AudioProcessor& audioProcessor;
    zavida::Effect& chain;
    juce::AudioProcessorParameter* qualityParameter = nullptr;
    std::function<bool()> mayBeOnAudioThread;

    JUCE_DECLARE_NON_COPYABLE (LatencyFollower)
};
