#pragma once

#include <zavida_core/zavida_core.h>

#include <vector>

namespace dazeduv::host
{
    struct ChosenPreset
    {
        zavida::Preset preset;
        juce::String note; // for the report: a file preset of the same name that was passed over
    };

    /** The preset a user means by a name as --list-presets shows it, letter case aside.
        A name that is not unique is told apart by its category, "CATEGORY/NAME"; where a
        preset compiled into the plug-in and preset files share a name, the compiled-in
        one is meant unless the category picks a file, as the plug-in's own browser
        lists one entry per name and loads the compiled-in preset for it. Throws a
        HostError that says what to do when no preset, or more than one, answers. */
    ChosenPreset choosePresetByName (const std::vector<zavida::Preset>& presets, const juce::String& request);

    /** The bytes of a preset, compiled-in or a file. Throws a HostError if the file
        cannot be read. */
    juce::MemoryBlock presetBytes (const zavida::Preset& preset);

    /** "Factory/Default Preset". */
    juce::String qualifiedPresetName (const zavida::Preset& preset);
}
