#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace zavida
{
    class ZavidaAudioProcessor;
}

/** The plug-in's own presets in the files hosts read for their preset menus. */
namespace hostpresets
{
    /** A preset as the plug-in holds it once its browser has loaded it. */
    struct PresetState
    {
        juce::String name;
        juce::String id;                                  // 32 hex digits, the preset's identity
        juce::MemoryBlock state;                          // what the plug-in saves for a session
        std::vector<std::pair<juce::String, float>> ports; // each parameter's id and value in its own units
    };

    /** Every preset compiled into the plug-in (the default first, then by name), each
        loaded into the processor in turn. */
    std::vector<PresetState> embeddedPresetStates (zavida::ZavidaAudioProcessor& processor);

    /** The URI an LV2 host knows a preset by. */
    juce::String lv2PresetUri (const juce::String& pluginUri, const PresetState& preset);

    /** presets.ttl in the bundle, and each preset listed in its manifest.ttl after what the
        manifest says already (a list written before is replaced). */
    void writeLv2Presets (const std::vector<PresetState>& presets, const juce::File& bundle, const juce::String& pluginUri);

    /** The class id of the bundle's audio effect, as a VST3 preset file carries it: 32
        upper-case hex digits. Throws when the bundle has none. */
    juce::String vst3ClassId (const juce::File& bundle);

    /** A VST3 preset file: the header, the component's state and an empty controller
        state (the plug-in keeps everything in the component), and the chunk list. */
    juce::MemoryBlock vst3PresetFile (const juce::String& classId, const juce::MemoryBlock& componentState);

    /** FOLDER/NAME.vstpreset for each preset; the folder holds nothing else of ours after. */
    void writeVst3Presets (const std::vector<PresetState>& presets, const juce::String& classId, const juce::File& folder);
}
