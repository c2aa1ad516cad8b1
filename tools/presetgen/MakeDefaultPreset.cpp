// Writes the factory default preset, "Default Preset.zere", that is compiled into the
// plug-in. Run it only when the default preset is meant to change, and commit the
// file it writes (plugin/resources/Default Preset.zere):
//
//   dazeduv-make-default-preset "plugin/resources/Default Preset.zere"
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <iostream>

namespace
{
    // The first of the two trees in the file. The id is a literal and not generated, so running
    // the tool again writes the same one.
    juce::ValueTree metadata()
    {
        return juce::ValueTree ("preset_data_tree", { { "preset_name", "Default Preset" },
                                                      { "preset_cat", "Factory" },
                                                      { "preset_tags", juce::var (juce::Array<juce::var>()) },
                                                      { "preset_creator", "" },
                                                      { "preset_id", "049fa71d4a9048419e1115e854f9d50e" } });
    }

    // The second tree: a PARAM child per parameter, with the lfo tree as its last child. The tool
    // takes these numbers as written and does not consult the plug-in's declarations, so a renamed
    // parameter has to be renamed here by hand.
    juce::ValueTree state()
    {
        juce::ValueTree tree ("Dazeduv_state", { { "scale_fac_id", 1.0 } });

        // Values are in the parameters' own units and not normalised to 0..1: control_mix is 25.0,
        // and switches are 0.0 or 1.0. The odd control_hicut is the float just below 20000, one
        // step of 0.001953125 down.
        const std::pair<const char*, double> values[] {
            { "control_chop", 75.0 }, { "control_drive", 50.0 }, { "control_drive_type", 1.0 },
            { "control_gain", 0.0 }, { "control_hicut", 19999.998046875 }, { "control_locut", 20.0 },
            { "control_mix", 25.0 }, { "control_power", 1.0 }, { "control_release", 30.0 },
            { "flavour_delay_blend", 35.0 }, { "flavour_delay_repeats", 25.0 }, { "flavour_delay_repeats_type", 1.0 },
            { "flavour_detune", 35.0 }, { "flavour_duck", 25.0 }, { "flavour_gain", 0.0 },
            { "flavour_power", 1.0 }, { "flavour_reverb_tail", 4.0 }, { "flavour_tilt", 0.0 },
            { "host_bypass", 0.0 }, { "output_gain", 0.0 }, { "power", 1.0 },
            { "safety_limiter", 1.0 }, { "thicken_diffuse", 25.0 }, { "thicken_gain", 0.0 },
            { "thicken_power", 1.0 }, { "thicken_solo", 0.0 }, { "thicken_spread", 50.0 },
            { "thicken_tone", 50.0 }, { "thicken_width", 100.0 },
        };

        // The nullptr is the undo manager: the tree is built once and written, so there is nothing
        // to undo.
        for (const auto& [id, value] : values)
            tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);

        // carried along from the session the preset was made in; nothing reads it
        tree.appendChild (juce::ValueTree ("Curr_Preset", { { "Curr_File", "/Users/studio/Library/Vadorud/Dazeduv/Presets/User/Warm Tape Start 12.zere" },
                                                            { "Curr_Cat", "User" } }),
                          nullptr);

        // these two take their declared defaults
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "input_gain" } }), nullptr);
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "mix" } }), nullptr);

        juce::ValueTree lfo ("lfo_data_tree");

        // Names the same 31 ids as the PARAM children, the 29 with values and the two without, in
        // a different order. Every entry gets index -1 and depth 0. A parameter added above needs
        // its id here as well to keep the two sets equal.
        for (const auto* id : { "control_mix", "thicken_solo", "control_drive", "control_chop", "control_drive_type",
                                "control_locut", "flavour_power", "control_gain", "control_power", "flavour_reverb_tail",
                                "control_hicut", "flavour_duck", "control_release", "power", "flavour_delay_repeats_type",
                                "flavour_delay_blend", "flavour_delay_repeats", "output_gain", "flavour_tilt",
                                "flavour_detune", "thicken_width", "flavour_gain", "host_bypass", "input_gain", "mix",
                                "safety_limiter", "thicken_diffuse", "thicken_gain", "thicken_power", "thicken_spread",
                                "thicken_tone" })
            lfo.appendChild (juce::ValueTree ("lfo_data_child", { { "lfo_data_index", -1 },
                                                                  { "lfo_data_depth", 0.0 },
                                                                  { "lfo_data_param", id } }),
                             nullptr);

        tree.appendChild (lfo, nullptr);
        return tree;
    }
}

// Returns 2 for a wrong argument count, 1 when the file cannot be written and 0 on success.
int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: dazeduv-make-default-preset OUTPUT.zere\n";
        return 2;
    }

    juce::MemoryOutputStream bytes;
    // The two trees go back to back into one stream with no separator, since ValueTree's binary
    // form marks its own end. A reader must take them in this order, the metadata first, so these
    // two lines may not be swapped.
    metadata().writeToStream (bytes);
    state().writeToStream (bytes);

    // A relative path is resolved against the working directory, and an absolute one is used as it
    // is.
    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1])));

    // Replaces an existing file's whole content; nothing is appended to it.
    if (! output.replaceWithData (bytes.getData(), bytes.getDataSize()))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << output.getFullPathName() << ": " << bytes.getDataSize() << " bytes\n";
    return 0;
}
