#pragma once

#include "BlockPlan.h"

#include <CommandLineManual.h>

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace dazeduv::host
{
    enum class HostAction
    {
        render,
        list,
        listPresets,
        screenshot,
        help
    };

    struct ChannelLayout
    {
        const char* name;
        int inputs;
        int outputs;
    };

    inline constexpr ChannelLayout monoLayout { "mono", 1, 1 };
    inline constexpr ChannelLayout stereoLayout { "stereo", 2, 2 };
    inline constexpr ChannelLayout monoToStereoLayout { "mono-stereo", 1, 2 };

    struct ParameterAssignment
    {
        juce::String id;
        juce::String valueText;
    };

    /** Everything the command line asked for, with defaults filled in and every
        value checked, so the commands never see a malformed request. */
    struct HostOptions
    {
        HostAction action = HostAction::render;
        juce::File plugin;
        std::optional<juce::File> input; // none: the demo signal
        juce::File output;
        juce::File dry;
        BlockPlan blocks = BlockPlan::fixed (512);
        ChannelLayout layout = stereoLayout;
        std::optional<double> sampleRate; // for the demo; a file brings its own
        std::optional<double> seconds;    // demo length, or where to cut a file
        std::vector<ParameterAssignment> parameters;
        std::optional<juce::File> preset;    // restored before rendering
        std::optional<juce::File> loadState; // restored before rendering, before the preset
        std::optional<juce::File> saveState; // written after rendering
        std::optional<double> tempo;         // reported by the play head; none: no play head
        bool offline = false;                // render as a host bounces, not in real time
        std::optional<juce::String> automate; // a parameter swept from a second thread while rendering
        std::optional<juce::File> screenshot; // PNG of the editor window, taken while the signal plays
        std::optional<double> scale;          // the editor window's size as a multiple of 832 x 504
        std::optional<juce::File> until;     // keep the window open until this file exists
        std::optional<juce::String> presetName; // a preset the plug-in lists, restored as --preset does
        std::optional<juce::File> plot;       // PNG picture of the render
        int plotWidth = 800, plotHeight = 600;
        bool json = false;                    // --list and --list-presets print JSON
    };

    inline constexpr double defaultSampleRate = 48000.0;
    inline constexpr const char* defaultOutputName = "dazeduv-out.wav";

    /** Parses the arguments after the program name. Relative paths are taken from
        workingDirectory; the plug-in defaults to ~/.vst3/Dazeduv.vst3 under home.
        Throws a HostError naming the first thing that is wrong. */
    HostOptions parseHostOptions (const juce::StringArray& arguments,
                                  const juce::File& workingDirectory,
                                  const juce::File& home);

    /** The command line as --help prints it and the manual page shows it. */
    dazeduv::CommandLineManual hostManual();

    juce::String usageText();
}
