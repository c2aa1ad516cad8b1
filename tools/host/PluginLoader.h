#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace dazeduv::host
{
    /** Loads the one plug-in in a VST3 or LV2 bundle (told apart by the extension), the
        way a host would: through the bundle's factory or its Turtle description and
        library, never by linking the plug-in's own classes.

        Must be called on the message thread. On failure returns nullptr and puts
        one line in error saying what was wrong with the bundle. */
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, juce::String& error);

    /** Same as above, reporting a failure as a HostError. */
    std::unique_ptr<juce::AudioPluginInstance> loadPluginOrThrow (const juce::File& bundle);
}
