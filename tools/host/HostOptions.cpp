/*
 * Turns the command line into a checked HostOptions, and describes the same command line for the
 * help text. One table of options serves both: the parser looks up each argument there and calls
 * the row's apply function, and the manual lists the rows. A row checks its own value as it is
 * read, while rules between options wait until every argument has been seen, so the order of the
 * options does not matter to them. Any failure leaves as a HostError, and no partly filled result
 * reaches the caller.
 */
#include "HostOptions.h"

#include "HostError.h"
#include "Levels.h"

#include <cmath>
#include <cstdlib>
#include <functional>

namespace dazeduv::host
{
    namespace
    {
        // What the apply functions write to during one parse. The dry path waits here because its
        // default depends on the output path, which a later argument may still change. plotSized
        // records that a size was given, which the plot fields can't show, as 800x600 may be the
        // default or a request. The two references tie the context to the parse that made it.
        struct ParseContext
        {
            HostOptions& options;
            const juce::File& workingDirectory;
            std::optional<juce::File> dry;
            bool plotSized = false;
        };

        // One row of the table. The parser consumes a following argument only when valueName is
        // set; the apply function of a switch is called with an empty string.
        struct OptionSpec
        {
            const char* name;
            const char* valueName; // nullptr for a switch
            const char* help;
            std::function<void (ParseContext&, const juce::String& value)> apply;
        };

        // Being noreturn, it lets a function such as parseLayout end in this call without a return
        // value. The message names the option and quotes the text as typed, for example: --layout:
        // 'quad' is not a layout (mono, stereo or mono-stereo).
        [[noreturn]] void badValue (const juce::String& option, const juce::String& value, const juce::String& why)
        {
            throw HostError ((option + ": '" + value + "' " + why).toStdString());
        }

        // Reads a whole number or a fraction, with both limits included in the range.
        double parseNumber (const juce::String& option, const juce::String& text, double lowest, double highest)
        {
            const auto trimmed = text.trim();
            const auto utf8 = trimmed.toStdString();
            char* end = nullptr;
            const auto value = std::strtod (utf8.c_str(), &end);

            // strtod stops at the first character it can't use, so the end pointer has to reach
            // the end of the text: "48k" stops at the k and is refused. The finite test rejects
            // "inf", "nan" and an overflow such as "1e999". It has to come before the range test,
            // because NaN compares false with both limits and would pass.
            if (utf8.empty() || end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
                badValue (option, text, "is not a number");

            if (value < lowest || value > highest)
                badValue (option, text, "is outside " + juce::String (lowest) + ".." + juce::String (highest));

            return value;
        }

        BlockPlan parseBlocks (const juce::String& option, const juce::String& text)
        {
            if (text.trim().equalsIgnoreCase ("random"))
                return BlockPlan::random();

            // Allowing digits only rules out signs, fractions and units. The length limit keeps
            // the value at 999999 or less, so getIntValue can't overflow before the range test.
            // The empty text needs its own test because containsOnly accepts it.
            if (! text.containsOnly ("0123456789") || text.isEmpty() || text.length() > 6)
                badValue (option, text, "is not a block size (1.." + juce::String (BlockPlan::largestBlock) + " or 'random')");

            const auto size = text.getIntValue();

            if (size < 1 || size > BlockPlan::largestBlock)
                badValue (option, text, "is outside 1.." + juce::String (BlockPlan::largestBlock));

            return BlockPlan::fixed (size);
        }

        ChannelLayout parseLayout (const juce::String& option, const juce::String& text)
        {
            // The comparison is exact: "Stereo" is refused, although --block takes "Random" in any
            // letter case.
            for (const auto& layout : { monoLayout, stereoLayout, monoToStereoLayout })
                if (text == layout.name)
                    return layout;

            badValue (option, text, "is not a layout (mono, stereo or mono-stereo)");
        }

        ParameterAssignment parseAssignment (const juce::String& option, const juce::String& text)
        {
            // The split is at the first equals sign, so a value may contain more of them:
            // "mix=80%" gives the id "mix" and the value "80%". Without an equals sign the index
            // is -1 and the id comes out empty, which the test below refuses. Whether the plug-in
            // has such a parameter is not checked here.
            const auto equals = text.indexOfChar ('=');
            const auto id = text.substring (0, equals).trim();
            const auto value = text.substring (equals + 1).trim();

            if (equals < 0 || id.isEmpty() || value.isEmpty())
                badValue (option, text, "is not of the form id=value");

            return { id, value };
        }

        void parsePlotSize (HostOptions& options, const juce::String& option, const juce::String& text)
        {
            // Lower case first, so that "640X360" splits into 640 and 360 as "640x360" does.
            const auto parts = juce::StringArray::fromTokens (text.trim().toLowerCase(), "x", "");

            // Five digits a side keep getIntValue far from overflowing. An empty side, as in
            // "320x", is tested separately because containsOnly accepts an empty string.
            if (parts.size() != 2 || ! parts[0].containsOnly ("0123456789") || ! parts[1].containsOnly ("0123456789")
                || parts[0].isEmpty() || parts[1].isEmpty() || parts[0].length() > 5 || parts[1].length() > 5)
                badValue (option, text, "is not a size WIDTHxHEIGHT (e.g. 320x200)");

            const auto width = parts[0].getIntValue();
            const auto height = parts[1].getIntValue();

            if (width < 160 || height < 120 || width > 4000 || height > 4000)
                badValue (option, text, "is outside 160x120..4000x4000");

            // Both fields are written only after every test has passed, so a refused size never
            // leaves one of them changed.
            options.plotWidth = width;
            options.plotHeight = height;
        }

        // Only a blank name can be refused at this point, since finding the preset takes the
        // plug-in. Spaces around the name are dropped.
        juce::String presetNameArgument (const juce::String& option, const juce::String& text)
        {
            if (text.trim().isEmpty())
                badValue (option, text, "is not a preset name (--list-presets shows the names)");

            return text.trim();
        }

        // getChildFile resolves a relative path against the working directory and takes an
        // absolute path as it stands. Nothing here looks at whether the file exists.
        juce::File pathArgument (const ParseContext& context, const juce::String& text)
        {
            return context.workingDirectory.getChildFile (text);
        }

        // Adding an option means adding a row here and, if it needs one, a field in HostOptions.
        const std::vector<OptionSpec>& optionTable()
        {
            // Built on first use and not changed afterwards, so the row pointers that findOption
            // returns stay valid. The order of the rows is their order in the manual. Repeating an
            // option replaces its earlier value, except for --set, which appends. --list,
            // --list-presets, --screenshot and --help all write the same action field, so the last
            // one given decides: "--list --help" prints the help.
            static const std::vector<OptionSpec> table {
                { "--plugin", "PATH", "the VST3 (.vst3) or LV2 (.lv2) bundle to host (default ~/.vst3/Dazeduv.vst3)",
                  [] (ParseContext& c, const juce::String& v) { c.options.plugin = pathArgument (c, v); } },
                { "--list", nullptr, "print the plug-in's identity and parameters, render nothing",
                  [] (ParseContext& c, const juce::String&) { c.options.action = HostAction::list; } },
                { "--input", "FILE", "WAV, AIFF or FLAC to process (default: a built-in demo signal)",
                  [] (ParseContext& c, const juce::String& v) { c.options.input = pathArgument (c, v); } },
                { "--output", "OUT.wav", "processed audio as 24-bit WAV (default dazeduv-out.wav)",
                  [] (ParseContext& c, const juce::String& v) { c.options.output = pathArgument (c, v); } },
                { "--dry", "DRY.wav", "the input as fed to the plug-in (default: OUT-dry.wav)",
                  [] (ParseContext& c, const juce::String& v) { c.dry = pathArgument (c, v); } },
                { "--block", "N|random", "block size 1..8192, or random sizes 1..2048 changing every block (default 512)",
                  [] (ParseContext& c, const juce::String& v) { c.options.blocks = parseBlocks ("--block", v); } },
                { "--layout", "mono|stereo|mono-stereo", "channels in and out (default stereo)",
                  [] (ParseContext& c, const juce::String& v) { c.options.layout = parseLayout ("--layout", v); } },
                { "--rate", "HZ", "sample rate of the demo signal (default 48000)",
                  [] (ParseContext& c, const juce::String& v) { c.options.sampleRate = parseNumber ("--rate", v, 8000.0, 384000.0); } },
                { "--seconds", "S", "length of the demo signal (default 4), or where to cut the input",
                  [] (ParseContext& c, const juce::String& v) { c.options.seconds = parseNumber ("--seconds", v, 0.001, 3600.0); } },
                { "--set", "ID=VALUE", "set a parameter before rendering, as a number in its own units or one of its labels (repeatable; see below)",
                  [] (ParseContext& c, const juce::String& v) { c.options.parameters.push_back (parseAssignment ("--set", v)); } },
                { "--preset", "FILE.zere", "load a preset file before rendering, as a host restores a session",
                  [] (ParseContext& c, const juce::String& v) { c.options.preset = pathArgument (c, v); } },
                { "--preset-name", "NAME", "restore a preset the plug-in lists (--list-presets) by its name (see below)",
                  [] (ParseContext& c, const juce::String& v) { c.options.presetName = presetNameArgument ("--preset-name", v); } },
                { "--load-state", "FILE", "restore a host state saved with --save-state before rendering (before --preset)",
                  [] (ParseContext& c, const juce::String& v) { c.options.loadState = pathArgument (c, v); } },
                { "--save-state", "FILE", "save the host state after rendering",
                  [] (ParseContext& c, const juce::String& v) { c.options.saveState = pathArgument (c, v); } },
                { "--list-presets", nullptr, "print the presets the plug-in finds in its preset folders, render nothing",
                  [] (ParseContext& c, const juce::String&) { c.options.action = HostAction::listPresets; } },
                { "--json", nullptr, "with --list or --list-presets: print JSON instead of the table",
                  [] (ParseContext& c, const juce::String&) { c.options.json = true; } },
                { "--plot", "FILE.png", "draw the render: input and output level over time, their spectra and the gain reduction",
                  [] (ParseContext& c, const juce::String& v) { c.options.plot = pathArgument (c, v); } },
                { "--plot-size", "WxH", "with --plot: the picture's size in pixels, 160x120 to 4000x4000 (default 800x600; below 480x360 a thumbnail)",
                  [] (ParseContext& c, const juce::String& v) { parsePlotSize (c.options, "--plot-size", v); c.plotSized = true; } },
                { "--tempo", "BPM", "tempo the host's play head reports (default: no play head)",
                  [] (ParseContext& c, const juce::String& v) { c.options.tempo = parseNumber ("--tempo", v, 1.0, 999.0); } },
                { "--offline", nullptr, "render as a host bounces offline (non-realtime)",
                  [] (ParseContext& c, const juce::String&) { c.options.offline = true; } },
                { "--automate", "ID", "sweep a parameter from a second thread while rendering, as a host's automation",
                  [] (ParseContext& c, const juce::String& v) { c.options.automate = v; } },
                { "--screenshot", "FILE.png", "open the editor, play the signal through it in real time and save a picture of the window",
                  [] (ParseContext& c, const juce::String& v) { c.options.action = HostAction::screenshot; c.options.screenshot = pathArgument (c, v); } },
                { "--scale", "S", "with --screenshot: drag the window to S times 832 x 504 first (within the plug-in's limits)",
                  [] (ParseContext& c, const juce::String& v) { c.options.scale = parseNumber ("--scale", v, 0.1, 4.0); } },
                { "--until", "FILE", "with --screenshot: keep the window open, the signal looping, until FILE exists (at most 120 s)",
                  [] (ParseContext& c, const juce::String& v) { c.options.until = pathArgument (c, v); } },
                { "--help", nullptr, "print this help",
                  [] (ParseContext& c, const juce::String&) { c.options.action = HostAction::help; } },
            };

            return table;
        }

        // Names must match in full, with no abbreviations. The short form -h borrows the row of
        // --help, so it needs no row of its own and does not show up in the option list. An
        // unknown name gives nullptr, which the parser turns into an error.
        const OptionSpec* findOption (const juce::String& name)
        {
            if (name == "-h")
                return findOption ("--help");

            for (const auto& spec : optionTable())
                if (name == spec.name)
                    return &spec;

            return nullptr;
        }

        // Only the last extension is dropped, and the folder stays the same: /tmp/mix.v2.wav gives
        // /tmp/mix.v2-dry.wav.
        juce::File dryFileFor (const juce::File& output)
        {
            return output.getSiblingFile (output.getFileNameWithoutExtension() + "-dry.wav");
        }
    }

    HostOptions parseHostOptions (const juce::StringArray& arguments,
                                  const juce::File& workingDirectory,
                                  const juce::File& home)
    {
        HostOptions options;
        // The defaults go in before the loop, so an option simply overwrites them.
        options.plugin = home.getChildFile (".vst3/Dazeduv.vst3");
        options.output = workingDirectory.getChildFile (defaultOutputName);

        ParseContext context { options, workingDirectory, {}, false };

        for (int i = 0; i < arguments.size(); ++i)
        {
            auto name = arguments[i];
            std::optional<juce::String> inlineValue;

            // Splits the --name=value form at the first equals sign, so "--set=mix=80%" still
            // hands "mix=80%" to the row. A value given as a separate argument does not come
            // through here, because the branch below steps over it.
            if (name.startsWith ("--") && name.containsChar ('='))
            {
                inlineValue = name.fromFirstOccurrenceOf ("=", false, false);
                name = name.upToFirstOccurrenceOf ("=", false, false);
            }

            const auto* spec = findOption (name);

            if (spec == nullptr)
            {
                // Both cases stop the parse; the wording only tells a mistyped option from a stray
                // word, such as a file name given without --input.
                if (name.startsWith ("-"))
                    throw HostError (("unknown option '" + name + "' (see --help)").toStdString());

                throw HostError (("unexpected argument '" + name + "' (see --help)").toStdString());
            }

            juce::String value;

            if (spec->valueName != nullptr)
            {
                // An inline value counts even when it is empty, as in "--block=", and is left for
                // the row to judge. Otherwise the next argument is taken whatever it starts with,
                // so values with a leading minus sign can get through, and advancing i keeps it
                // from being read as an option.
                if (inlineValue.has_value())
                    value = *inlineValue;
                else if (i + 1 < arguments.size())
                    value = arguments[++i];
                else
                    throw HostError ((name + " needs a value: " + spec->valueName).toStdString());
            }
            else if (inlineValue.has_value())
            {
                // A switch given a value is refused rather than having the value dropped, so
                // "--json=no" can't turn JSON on.
                throw HostError ((name + " takes no value").toStdString());
            }

            spec->apply (context, value);
        }

        // From here on the rules concern combinations. They use the final action, so "--scale 2
        // --screenshot a.png" is as good as the other order.
        if (options.scale.has_value() && options.action != HostAction::screenshot)
            throw HostError ("--scale only goes with --screenshot");

        if (options.until.has_value() && options.action != HostAction::screenshot)
            throw HostError ("--until only goes with --screenshot");

        const auto lists = options.action == HostAction::list || options.action == HostAction::listPresets;

        if (options.json && ! lists)
            throw HostError ("--json only goes with --list or --list-presets");

        if (options.plot.has_value() && options.action != HostAction::render)
            throw HostError ("--plot only goes with a render (not with --list, --list-presets or --screenshot)");

        // Tests the flag rather than the numbers, so asking for the default 800x600 without --plot
        // is refused as well.
        if (context.plotSized && ! options.plot.has_value())
            throw HostError ("--plot-size only goes with --plot");

        if (options.preset.has_value() && options.presetName.has_value())
            throw HostError ("--preset and --preset-name both choose a preset; give one of them");

        // Settled only now, when the output path is final: "--output take.wav" with no --dry gives
        // take-dry.wav, wherever it stood on the command line.
        options.dry = context.dry.value_or (dryFileFor (options.output));

        // The derived name always differs from the output's by its "-dry", so only an explicit
        // --dry can get here. Sharing one file would let one of the two recordings overwrite the
        // other.
        if (options.dry == options.output)
            throw HostError ("--dry and --output name the same file: " + options.output.getFullPathName().toStdString());

        // An empty optional equals no file, so without --plot both comparisons are false and the
        // dereference in the message is reached only when a plot was asked for.
        if (options.plot == options.output || options.plot == options.dry)
            throw HostError ("--plot names the same file as --output or --dry: " + options.plot->getFullPathName().toStdString());

        return options;
    }

    // The option list comes from the table, but the synopsis and the sections are written by hand,
    // so a new or changed option has to be carried over to them here.
    dazeduv::CommandLineManual hostManual()
    {
        dazeduv::CommandLineManual manual;
        manual.program = "dazeduv-host";
        manual.summary = "render audio through the Dazeduv VST3 or LV2 plug-in as a host does";
        manual.synopsis = {
            "[--plugin PATH] --list [--json]",
            "--list-presets [--json]",
            "[--plugin PATH] [--input FILE] [--output OUT.wav] [--dry DRY.wav] [--block N|random] "
                "[--layout mono|stereo|mono-stereo] [--rate HZ] [--seconds S] [--set ID=VALUE]... "
                "[--load-state FILE] [--preset FILE.zere | --preset-name NAME] [--save-state FILE] "
                "[--tempo BPM] [--offline] [--automate ID] [--plot FILE.png [--plot-size WxH]]",
            "--screenshot FILE.png [--scale S] [--until FILE] [the render options]",
        };
        manual.description = {
            "Hosts a VST3 or LV2 plug-in and renders audio through it: the given file, or a demo signal "
            "of drum hits over a sustained chord. Writes the processed audio and the dry input side by side "
            "and prints levels and latency. It hosts exactly the bundle it is given, whatever copies are "
            "installed elsewhere.",
        };

        // A switch has a null valueName, which is replaced by empty text.
        for (const auto& spec : optionTable())
            manual.options.push_back ({ spec.name, spec.valueName != nullptr ? spec.valueName : "", spec.help });

        // The silence level is put in from silenceFloorDb, so the text follows that constant when
        // it changes.
        manual.sections = {
            { "Parameter values",
              { "--set takes a value as the parameter shows it: a number within its range, bare or with its "
                "unit (80, 80%, -6dB, 1500Hz, 1.5kHz, 1.5k), or for a choice or a switch one of its labels, "
                "letter case aside (a switch also takes On/Off and 1/0). Anything else, a number outside the "
                "range included, is refused; --list --json shows each parameter's range, unit and labels." } },
            { "Presets by name",
              { "--preset-name takes a name as --list-presets shows it, letter case aside. Where an embedded "
                "(factory) preset and preset files share the name, the embedded one is restored and the report "
                "names the files passed over; CATEGORY/NAME (e.g. \"User/Warm Pad\") picks by category as well." } },
            { "Levels",
              { "The report gives each channel's peak and RMS level in dBFS; a level below "
                + juce::String (silenceFloorDb, 0) + " dBFS, far under any converter's noise, reads as silence." } },
            { "Exit status",
              { "0 when the command did what it was asked; 1 with a message on standard error otherwise "
                "(a malformed option, a bundle that does not load, an unreadable file)." } },
        };
        manual.seeAlso = { "dazeduv(1)" };
        return manual;
    }

    juce::String usageText()
    {
        return hostManual().helpText();
    }
}
