#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace dazeduv::host
{
    /*  A hosted VST3 parameter does not carry the text id ("input_gain") the
        plug-in gave it: VST3 only knows numbers, and JUCE's VST3 wrapper makes
        each number from a hash of the text id. HostedAudioProcessorParameter::
        getParameterID() therefore returns that number in decimal. These helpers
        let users keep speaking in text ids. */

    /** The VST3 number a JUCE-built plug-in derives from a text id. */
    juce::uint32 vst3NumberForParameterId (const juce::String& textId);

    /** Finds a parameter by its text id or by its VST3 number. Through LV2 the text id
        is the control port's symbol, and "host_bypass" is the port the host enables
        the plug-in with. For a processor that is not hosted the text id is matched
        directly. */
    juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id);

    /** A text id for each of processor.getParameters(), in order. The hash cannot be
        undone, so for a VST3 the ids are found by hashing the names that appear in
        the plug-in's saved state (which for a JUCE plug-in lists its parameters).
        Where none matches, the entry is the parameter's VST3 number. */
    juce::StringArray parameterTextIds (juce::AudioProcessor& processor);

    /** Sets a parameter from text in its own units ("-6 dB", "On", "2.5"), handing
        the text to the plug-in's own reader as a host's text entry would.
        Throws a HostError if no parameter has that id. */
    juce::AudioProcessorParameter& setParameterFromText (juce::AudioProcessor& processor,
                                                         const juce::String& id, const juce::String& text);
}
