// Writes the presets compiled into the plug-in (the default preset and the factory
// presets) in the forms hosts list in their own preset menus, so that the two can never
// differ: each preset is loaded into the plug-in as its browser loads it, and what the
// plug-in then saves is written out. Run by the build after the bundles are made.
//
//   dazeduv-make-host-presets --lv2 BUNDLE.lv2 PLUGIN_URI
//       presets.ttl in the bundle (each preset's state and the port values it implies),
//       and the presets listed in its manifest.ttl
//   dazeduv-make-host-presets --vst3 BUNDLE.vst3 FOLDER
//       FOLDER/NAME.vstpreset for each preset, in the VST3 preset file format
#include "HostPresetFiles.h"
#include "SystemAccess.h"

#include <PluginProcessor.h>

#include <iostream>

namespace
{
    int usage()
    {
        std::cerr << "usage: dazeduv-make-host-presets --lv2 BUNDLE.lv2 PLUGIN_URI\n"
                     "       dazeduv-make-host-presets --vst3 BUNDLE.vst3 FOLDER\n";
        return 2;
    }
}

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;

    if (argc != 4)
        return usage();

    const juce::String mode (argv[1]);

    try
    {
        // the presets as the plug-in holds them: a new instance, with no user presets in reach
        const auto home = juce::File::createTempFile ("presets-home");
        home.createDirectory();
        systemaccess::keepUserFilesIn (home);
        std::vector<hostpresets::PresetState> presets;

        {
            zavida::ZavidaAudioProcessor processor;
            presets = hostpresets::embeddedPresetStates (processor);
        }

        home.deleteRecursively();

        if (mode == "--lv2")
            hostpresets::writeLv2Presets (presets, juce::File (juce::String::fromUTF8 (argv[2])), juce::String::fromUTF8 (argv[3]));
        else if (mode == "--vst3")
            hostpresets::writeVst3Presets (presets, hostpresets::vst3ClassId (juce::File (juce::String::fromUTF8 (argv[2]))),
                                           juce::File (juce::String::fromUTF8 (argv[3])));
        else
            return usage();
    }
    catch (const std::exception& failure)
    {
        std::cerr << "dazeduv-make-host-presets: " << failure.what() << "\n";
        return 1;
    }

    return 0;
}
