#pragma once

#include <zavida_core/zavida_core.h>

#include <vector>

namespace dazeduv::host
{
    /** The presets the plug-in offers, as its preset manager finds them in this process:
        the ones compiled into it and the files below its preset root. */
    struct PresetList
    {
        juce::File root;
        juce::File userFolder;
        std::vector<zavida::Preset> presets; // sorted by name
    };

    PresetList listPluginPresets();
}
