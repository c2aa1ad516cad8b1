#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace dazeduv::host
{
    /*  The state blob JUCE's VST3 hosting hands a host is XML in JUCE's binary
        wrapping, with the plug-in component's own state in base64 under
        "IComponent"; its LV2 hosting hands Turtle, with the plug-in's own state in
        the "StateString" property. These helpers reach that component state, which
        for our plug-in is a preset stream (plus, in VST3, the wrapper's small
        trailer). */

    /** The component's state inside a host state blob; empty if there is none. */
    juce::MemoryBlock componentChunkOf (const juce::MemoryBlock& hostState);

    /** The host state blob with the component's state replaced by chunk. */
    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk);

    /** Puts a preset file into a hosted instance the way a host restores a session:
        the file's bytes become the component's state. Returns the preset's name and
        category as "name (category)". Throws a HostError if the file is missing or
        does not start with a preset's metadata. */
    juce::String restorePresetFile (juce::AudioPluginInstance& instance, const juce::File& preset);

    /** The same for a preset's bytes from elsewhere; what names them in the error. */
    juce::String restorePresetBytes (juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes, const juce::String& what);

    /** Restores a host state blob saved from getStateInformation. Throws a HostError if the
        file is missing or holds no host state. */
    void loadHostState (juce::AudioPluginInstance& instance, const juce::File& file);
}
