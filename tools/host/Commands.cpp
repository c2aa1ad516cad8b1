/*
 * Carries out the host's commands and reports each as aligned "key: value" lines, or as JSON where
 * a listing is asked for that way. Rendering and taking a screenshot share one path: load the
 * plug-in, load or make the source audio, restore state and presets, apply the listed parameters,
 * then call render() with a RenderSettings whose callbacks do the per-block work. Those callbacks
 * refer to local objects, which have to outlive the render() call. Output files are written under
 * temporary names and renamed only once the work has succeeded. Failures leave as a HostError.
 */
#include "Commands.h"

#include "AudioFiles.h"
#include "DemoSignal.h"
#include "EditorWindow.h"
#include "HostError.h"
#include "HostState.h"
#include "Levels.h"
#include "MeterPeakHold.h"
#include "ListingJson.h"
#include "ParameterIds.h"
#include "ParameterValueReader.h"
#include "PendingPngFile.h"
#include "PluginLoader.h"
#include "PluginMeters.h"
#include "PresetByName.h"
#include "PresetList.h"
#include "RenderPlot.h"
#include "Renderer.h"
#include "SteadyPlayHead.h"

#include <thread>

namespace dazeduv::host
{
    namespace
    {
        // Pads the key and its colon to 16 characters so the values line up: "input" gets ten
        // spaces after the colon. A longer key is not cut, it only pushes its value to the right.
        void line (std::ostream& out, const juce::String& key, const juce::String& value)
        {
            out << (key + ":").paddedRight (' ', 16) << value << "\n";
        }

        // Reads as "Name 1.2.0 by Maker (VST3)"; the report and the plot's title both use it.
        juce::String identityOf (const juce::AudioPluginInstance& instance)
        {
            const auto description = instance.getPluginDescription();
            return description.name + " " + description.version + " by " + description.manufacturerName
                   + " (" + description.pluginFormatName + ")";
        }

        juce::String layoutText (const ChannelLayout& layout)
        {
            return juce::String (layout.name) + " (" + juce::String (layout.inputs) + " in, "
                   + juce::String (layout.outputs) + " out)";
        }

        // Takes a channel index counted from 0. Beyond stereo the label counts from 1, so index 2
        // of 6 reads "ch 3".
        juce::String channelName (int channel, int numChannels)
        {
            if (numChannels == 1)
                return "mono";

            if (numChannels == 2)
                return channel == 0 ? "left" : "right";

            return "ch " + juce::String (channel + 1);
        }

        // Prints a row per channel in columns of 12, 8 and 10 characters. renderWithPlugin()
        // prints the heading with the same widths, so a change here has to be made there too.
        void printLevels (std::ostream& out, const juce::String& side, const juce::AudioBuffer<float>& buffer)
        {
            const auto levels = measureLevels (buffer);

            for (size_t channel = 0; channel < levels.size(); ++channel)
            {
                const auto& level = levels[channel];
                auto text = (side + " " + channelName (static_cast<int> (channel), buffer.getNumChannels())).paddedRight (' ', 12)
                            + formatDecibels (level.peak).paddedLeft (' ', 8)
                            + formatDecibels (level.rms).paddedLeft (' ', 10);

                // The remark appears only when there is something to count, so a normal row ends
                // after the RMS column.
                if (level.nonFiniteSamples > 0)
                    text << "   (" << level.nonFiniteSamples << " NaN/inf samples)";

                out << "  " << text << "\n";
            }
        }

        /** "id = text" for each parameter whose value is not its default. */
        juce::StringArray valuesAwayFromDefaults (juce::AudioPluginInstance& instance)
        {
            juce::StringArray values;
            // Looked up by the parameter's own index below, not by its place in the loop.
            const auto ids = parameterTextIds (instance);

            // Compares the displayed texts rather than the raw floats, so a difference too small
            // to show in the text does not count as a change.
            for (auto* parameter : instance.getParameters())
                if (parameter->getText (parameter->getValue(), 1024) != parameter->getText (parameter->getDefaultValue(), 1024))
                    values.add (ids[parameter->getParameterIndex()] + " = " + parameter->getText (parameter->getValue(), 1024));

            return values;
        }

        juce::String meterText (float gain)
        {
            // Silence is a word, not a number, so it gets no unit.
            const auto text = formatDecibels (gain);
            return text == "silence" ? text : text + " dBFS";
        }

        /** What each module gave out over the whole render (the plug-in's own meters, read
            after every block) and what came out, then the meters as the render left them
            (after the signal's tail), where the plug-in offers them. */
        void printMeters (std::ostream& out, const PluginMeters* meters, const MeterPeakHold* peaks,
                          const juce::AudioBuffer<float>& output)
        {
            // Without a meter readout there is nothing to compare, so the whole section is left
            // out.
            if (meters == nullptr || peaks == nullptr)
                return;

            // The order has to match the meter numbering: name n belongs to the indices 2n (left)
            // and 2n + 1 (right), so "flavour" reads meters 4 and 5.
            const char* names[] { "control", "thicken", "flavour", "output" };
            // Takes the source of the levels as an argument, so the same formatting serves the
            // held peaks and the current readings.
            const auto pair = [] (auto&& level, int meter) { return meterText (level (2 * meter)) + " / " + meterText (level (2 * meter + 1)); };
            const auto held = [peaks] (int index) { return peaks->getPeakLevelLinear (index); };
            const auto now = [meters] (int index) { return meters->getPeakLevelLinear (index); };

            out << "peak over the whole render, left / right:\n";

            // Stops before "output", whose row is measured from the rendered audio below instead
            // of from the held meters.
            for (int module = 0; module < 3; ++module)
                line (out, juce::String ("  ") + names[module], pair (held, module));

            // For a mono output the last channel is also the first, so both sides show the same
            // figure.
            const auto lastChannel = juce::jmax (0, output.getNumChannels() - 1);
            line (out, "  output", meterText (output.getMagnitude (0, 0, output.getNumSamples())) + " / "
                                      + meterText (output.getMagnitude (lastChannel, 0, output.getNumSamples())));

            out << "meters at the end of the render, left / right:\n";

            // Here all four rows come from the meters themselves, indices 0 to 7, as they stand
            // now.
            for (int meter = 0; meter < 4; ++meter)
                line (out, juce::String ("  ") + names[meter], pair (now, meter));

            line (out, "  reduction", "chop " + juce::String (meters->getGainReductionDb (PluginMeters::controlReduction), 1) + " dB, duck "
                                          + juce::String (meters->getGainReductionDb (PluginMeters::duckReduction), 1) + " dB");
        }

        /** What was restored and set before the audio ran, for the report. */
        struct AppliedSettings
        {
            // Kept apart because each list is printed under its own key: what was loaded, remarks
            // on the choice of preset, values that differ from their defaults after loading, and
            // the parameters set by hand.
            juce::StringArray restored, notes, changedValues, assignments;
        };

        /** Restores the state and preset the options name, then sets the parameters they list. */
        AppliedSettings applyRequestedSettings (juce::AudioPluginInstance& instance, const HostOptions& options)
        {
            // The steps act on the same instance one after another: state, preset file, named
            // preset, single parameters. Where two of them touch the same value, the later one
            // decides.
            AppliedSettings applied;

            if (options.loadState.has_value())
            {
                // The entry is added after the load, so a load that throws is never reported as
                // restored.
                loadHostState (instance, *options.loadState);
                applied.restored.add ("state: " + options.loadState->getFullPathName());
            }

            if (options.preset.has_value())
                applied.restored.add ("preset: " + restorePresetFile (instance, *options.preset));

            if (options.presetName.has_value())
            {
                // The choice brings its own note, which is empty when there is nothing to tell the
                // user.
                const auto chosen = choosePresetByName (listPluginPresets().presets, *options.presetName);
                restorePresetBytes (instance, presetBytes (chosen.preset), "preset: " + qualifiedPresetName (chosen.preset));

                // the list names a file preset by its file, whatever name its metadata carries
                applied.restored.add ("preset: " + chosen.preset.name + " (" + chosen.preset.category + ")");

                if (chosen.note.isNotEmpty())
                    applied.notes.add (chosen.note);
            }

            // Taken before the assignments below, so this list shows what the restored settings
            // changed and not what was set by hand. With nothing restored it stays empty.
            if (! applied.restored.isEmpty())
                applied.changedValues = valuesAwayFromDefaults (instance);

            // Set last so that they win over the restored values. If an id is listed twice, both
            // are applied in order and the second one stays.
            for (const auto& assignment : options.parameters)
            {
                auto& parameter = assignParameter (instance, assignment.id, assignment.valueText);
                // The text is read back from the parameter, so the report shows the value the
                // plug-in holds rather than the one typed.
                applied.assignments.add (assignment.id + " = " + parameter.getText (parameter.getValue(), 1024));
            }

            return applied;
        }

        // Each entry gets a line of its own with the key repeated; an empty list prints nothing.
        void printAppliedSettings (std::ostream& out, const AppliedSettings& applied)
        {
            for (const auto& item : applied.restored)
                line (out, "restored", item);

            for (const auto& note : applied.notes)
                line (out, "note", note);

            for (const auto& value : applied.changedValues)
                line (out, "value", value);

            for (const auto& assignment : applied.assignments)
                line (out, "set", assignment);
        }

        // The audio to render, already fitted to the layout's input channels, with the rate the
        // render has to run at.
        struct Source
        {
            juce::AudioBuffer<float> audio;
            double sampleRate;
            juce::String description;
        };

        // Makes the demo signal when no input file is named, otherwise reads the file. Only the
        // demo signal takes its rate from the options; a file keeps its own.
        Source loadSource (const HostOptions& options)
        {
            // The demo signal is made with the layout's channel count, so it needs no fitting
            // afterwards.
            if (! options.input.has_value())
            {
                const auto rate = options.sampleRate.value_or (defaultSampleRate);
                const auto seconds = options.seconds.value_or (defaultDemoSeconds);
                return { makeDemoSignal (rate, seconds, options.layout.inputs), rate, "demo signal" };
            }

            auto loaded = readAudioFile (*options.input, options.seconds.value_or (0.0));

            // Changing the rate would need resampling, which would hide what the file really holds.
            if (options.sampleRate.has_value() && ! juce::approximatelyEqual (*options.sampleRate, loaded.sampleRate))
                throw HostError ("--rate " + juce::String (*options.sampleRate).toStdString() + " differs from the input's "
                                 + juce::String (loaded.sampleRate).toStdString() + " Hz; the input is not resampled");

            // The description gives the file's own channel count, which can differ from that of
            // the fitted audio.
            return { fitChannels (loaded.buffer, options.layout.inputs), loaded.sampleRate,
                     options.input->getFullPathName() + " (" + juce::String (loaded.buffer.getNumChannels()) + " ch)" };
        }
    }

    void listPlugin (const HostOptions& options, std::ostream& out)
    {
        const auto instance = loadPluginOrThrow (options.plugin);
        const auto description = instance->getPluginDescription();

        // The JSON stands alone in the output, without any of the text lines, so that a program
        // can parse it.
        if (options.json)
        {
            out << juce::JSON::toString (pluginListingJson (*instance)) << "\n";
            return;
        }

        line (out, "name", description.name);
        line (out, "manufacturer", description.manufacturerName);
        line (out, "version", description.version);
        line (out, "format", description.pluginFormatName);
        // Eight hex digits with leading zeros: an id of 0x1a2b prints as 0x00001a2b.
        line (out, "unique id", "0x" + juce::String::toHexString (description.uniqueId).paddedLeft ('0', 8));
        line (out, "category", description.category);
        line (out, "bundle", description.fileOrIdentifier);
        line (out, "programs", juce::String (instance->getNumPrograms()));

        const auto& parameters = instance->getParameters();
        const auto ids = parameterTextIds (*instance);

        line (out, "parameters", juce::String (parameters.size()));
        // The heading pads to 28 where the rows pad to 27 and add a space. The columns still line
        // up, and a text that overflows its column stays separated from the next one.
        out << "  " << juce::String ("index").paddedLeft (' ', 5) << "  " << juce::String ("id").paddedRight (' ', 28)
            << juce::String ("name").paddedRight (' ', 28) << juce::String ("default").paddedRight (' ', 16) << "label\n";

        for (auto* parameter : parameters)
        {
            const auto index = parameter->getParameterIndex();
            out << "  " << juce::String (index).paddedLeft (' ', 5) << "  " << ids[index].paddedRight (' ', 27) << " "
                << parameter->getName (1024).paddedRight (' ', 27) << " "
                << parameter->getText (parameter->getDefaultValue(), 1024).paddedRight (' ', 15) << " "
                << parameter->getLabel() << "\n";
        }
    }

    // Works in phases: set up, render into memory, write the pending files, give them their names,
    // report. Nothing is printed until the files are in place, so an exception on the way leaves
    // no half report.
    void renderWithPlugin (const HostOptions& options, std::ostream& out)
    {
        const auto instance = loadPluginOrThrow (options.plugin);
        const auto source = loadSource (options);

        const auto applied = applyRequestedSettings (*instance, options);

        RenderSettings settings;
        settings.outputChannels = options.layout.outputs;
        settings.sampleRate = source.sampleRate;
        settings.blocks = options.blocks;
        settings.offline = options.offline;

        // Declared outside the if because the settings keep a plain pointer to it and the callback
        // a reference; both are used until render() returns.
        std::optional<SteadyPlayHead> playHead;

        if (options.tempo.has_value())
        {
            playHead.emplace (*options.tempo, source.sampleRate);
            settings.playHead = &*playHead;
            // Moves the play head before the block is processed, so the plug-in sees the time at
            // which that block starts.
            settings.beforeBlock = [&playHead] (juce::int64 position, int) { playHead->moveTo (position); };
        }

        // Setting the parameter to "0" also finds it by its id and yields the pointer the
        // automation thread drives. This comes after the requested settings, so it replaces a
        // value assigned to the same parameter.
        auto* automated = options.automate.has_value() ? &setParameterFromText (*instance, *options.automate, "0") : nullptr;

        // read after every block, so the plot shows how the reduction moved
        const auto meters = PluginMeters::of (*instance);
        // Gets one entry per block, and only when a plot is asked for.
        std::vector<ReductionSample> reductions;

        // Empty when the plug-in offers no meters; printMeters() then receives a null pointer and
        // prints nothing.
        std::optional<MeterPeakHold> peaks;

        if (meters != nullptr)
        {
            peaks.emplace (*meters);
            // Captures the meters, the peaks and the list by reference, so they are declared out
            // here where they outlive the render.
            settings.afterBlock = [&reductions, &meters, &peaks, plot = options.plot.has_value(), rate = source.sampleRate]
                                  (juce::int64 position, int numSamples)
            {
                // Read even without a plot, because the report needs the highest level of the
                // whole render and not just the last one.
                peaks->read();

                // Stamped with the end of the block, since the meters are read after it: position
                // 512 plus 512 samples at 48000 Hz gives 0.0213 s.
                if (plot)
                    reductions.push_back ({ static_cast<double> (position + numSamples) / rate,
                                            meters->getGainReductionDb (PluginMeters::controlReduction),
                                            meters->getGainReductionDb (PluginMeters::duckReduction) });
            };
        }

        // Shared with the automation thread, hence atomic. It has to outlive that thread, which
        // holds a reference to it.
        std::atomic<bool> rendering { true };
        std::thread automation;

        if (automated != nullptr)
            automation = std::thread ([automated, &rendering]
            {
                for (int step = 0; rendering.load(); ++step)
                {
                    // Climbs from 0 to 1 in 1000 steps, then jumps back: step 0 gives 0.0, step
                    // 999 gives 1.0 and step 1000 gives 0.0 again. With at least 200 microseconds
                    // per step, one climb takes 0.2 s or more.
                    automated->setValueNotifyingHost (static_cast<float> (step % 1000) / 999.0f);
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
            });

        // The lambda is called on the spot to give the guard a scope of its own: the thread has
        // been joined by the time the result is stored, so it no longer moves the parameter when
        // the state is read below.
        const auto processed = [&]
        {
            // the automation thread must stop however the render ends
            const juce::ScopeGuard stopAutomation { [&]
            {
                // The flag has to fall before the join, or the thread would loop on and the join
                // would never return.
                rendering = false;

                // Without automation no thread was started, and joining such an object would
                // throw.
                if (automation.joinable())
                    automation.join();
            } };

            return render (*instance, source.audio, settings);
        }();

        // the state is kept only together with the audio it made
        std::optional<juce::TemporaryFile> pendingState;

        if (options.saveState.has_value())
        {
            juce::MemoryBlock state;
            // Read after the render, so the state includes whatever the automation left behind.
            instance->getStateInformation (state);
            // The temporary file is deleted with this object unless it has been renamed, so an
            // exception before then leaves the old state file as it was.
            pendingState.emplace (*options.saveState);

            if (! pendingState->getFile().replaceWithData (state.getData(), state.getSize()))
                throw HostError ("cannot write the state to " + options.saveState->getFullPathName().toStdString());
        }

        // Every file is complete before any takes its name.
        PendingWavFile dryFile (options.dry, source.audio, source.sampleRate);
        PendingWavFile outputFile (options.output, processed, source.sampleRate);
        std::optional<PendingPngFile> plotFile;

        if (options.plot.has_value())
        {
            // Holds pointers to the audio, not copies; the plot is drawn while both buffers are
            // still alive.
            RenderPlotData plot;
            plot.title = identityOf (*instance) + ", " + source.description + ", " + layoutText (options.layout);
            plot.sampleRate = source.sampleRate;
            plot.input = &source.audio;
            plot.output = &processed;
            plot.reduction = std::move (reductions);
            // Filled in whether or not there are readings. The wording depends on the format,
            // since a VST3 without meters and another format lack them for different reasons.
            plot.noReductionReason = instance->getPluginDescription().pluginFormatName == "VST3"
                                         ? "no gain reduction: the plug-in offers no meter readout"
                                         : "no gain reduction: the plug-in reports it to hosts only through VST3";
            plotFile.emplace (*options.plot, drawRenderPlot (plot, options.plotWidth, options.plotHeight));
        }

        // The audio takes its name first and the state last, so a saved state does not appear
        // without the audio it belongs to.
        dryFile.commit();
        outputFile.commit();

        if (plotFile.has_value())
            plotFile->commit();

        if (pendingState.has_value() && ! pendingState->overwriteTargetFileWithTemporary())
            throw HostError ("cannot write the state to " + options.saveState->getFullPathName().toStdString());

        // The rate is a double, so the length below is not cut to whole seconds: 72000 samples at
        // 48000 Hz print as 1.500 s.
        const auto numSamples = source.audio.getNumSamples();

        line (out, "plug-in", identityOf (*instance));
        line (out, "input", source.description);
        line (out, "layout", layoutText (options.layout));
        line (out, "sample rate", juce::String (source.sampleRate, 0) + " Hz");
        line (out, "block size", options.blocks.describe());
        line (out, "length", juce::String (numSamples / source.sampleRate, 3) + " s (" + juce::String (numSamples) + " samples)");

        printAppliedSettings (out, applied);

        if (options.tempo.has_value())
            line (out, "tempo", juce::String (*options.tempo) + " bpm");

        if (options.offline)
            line (out, "mode", "offline");

        if (options.automate.has_value())
            line (out, "automated", *options.automate + " from a second thread");

        // A plug-in tells a changed delay from its own message thread; the news reaches the
        // host through the host's message loop, which is given a moment to bring it.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        line (out, "latency", juce::String (instance->getLatencySamples()) + " samples");
        // Heading for the rows of printLevels(), with the same column widths.
        out << "  " << juce::String ("dBFS").paddedRight (' ', 12) << juce::String ("peak").paddedLeft (' ', 8)
            << juce::String ("RMS").paddedLeft (' ', 10) << "\n";
        printLevels (out, "in", source.audio);
        printLevels (out, "out", processed);
        printMeters (out, meters.get(), peaks.has_value() ? &*peaks : nullptr, processed);
        line (out, "output", options.output.getFullPathName());
        line (out, "dry", options.dry.getFullPathName());

        if (options.plot.has_value())
            line (out, "plot", options.plot->getFullPathName() + " (" + juce::String (options.plotWidth) + " x "
                                   + juce::String (options.plotHeight) + ")");

        if (options.saveState.has_value())
            line (out, "state saved", options.saveState->getFullPathName());
    }

    // Needs no plug-in instance: the presets come from listPluginPresets(), the same list that
    // applyRequestedSettings() picks from by name.
    void listPresets (const HostOptions& options, std::ostream& out)
    {
        const auto list = listPluginPresets();

        if (options.json)
        {
            out << juce::JSON::toString (presetListingJson (list)) << "\n";
            return;
        }

        line (out, "preset root", list.root.getFullPathName());
        line (out, "presets", juce::String (static_cast<int> (list.presets.size())));

        for (const auto& preset : list.presets)
        {
            // Null when the preset's source is not a file, in which case "(embedded)" stands in
            // for the path.
            const auto* file = std::get_if<juce::File> (&preset.source);
            out << "  " << preset.name.paddedRight (' ', 31) << " " << preset.category.paddedRight (' ', 15) << " "
                << preset.id.toString() << "  " << (file != nullptr ? file->getFullPathName() : juce::String ("(embedded)")) << "\n";
        }
    }
}

namespace dazeduv::host
{
    // Uses the same render() as the render command but drops the audio it returns; what counts is
    // the window as it looks afterwards.
    void takeScreenshot (const HostOptions& options, std::ostream& out)
    {
        const auto instance = loadPluginOrThrow (options.plugin);
        const auto source = loadSource (options);
        const auto applied = applyRequestedSettings (*instance, options);

        // Declared after the instance, so it is destroyed first and the editor never outlives its
        // plug-in.
        EditorWindow window (*instance, instance->getName());

        // The scale multiplies a base size of 832 x 504: a scale of 1.5 asks for 1248 x 756.
        if (options.scale.has_value())
            window.resizeEditor (juce::roundToInt (832.0 * *options.scale), juce::roundToInt (504.0 * *options.scale));

        // The signal plays at its own pace while the window runs, so the meters move
        // as they would in a session.
        RenderSettings settings;
        settings.outputChannels = options.layout.outputs;
        settings.sampleRate = source.sampleRate;
        settings.blocks = options.blocks;
        // Runs the message loop for as long as the block lasts, which both paces the signal and
        // lets the window repaint. 512 samples at 48000 Hz give 11 ms; very short blocks still get
        // 1 ms.
        settings.beforeBlock = [rate = source.sampleRate] (juce::int64, int numSamples)
        {
            runMessagesFor (juce::jmax (1, juce::roundToInt (1000.0 * numSamples / rate)));
        };

        if (options.until.has_value())
        {
            // someone else works the window meanwhile: say where it is
            const auto area = window.getScreenArea();
            // Ends with a flush, so that whoever waits for the position can read it before the
            // loop below starts.
            out << "window at:      " << area.getX() << " " << area.getY() << " " << area.getWidth() << " "
                << area.getHeight() << std::endl;

            // Two minutes in milliseconds, so a file that never appears cannot keep the command
            // running for good.
            const auto giveUpAt = juce::Time::getMillisecondCounter() + 120000u;

            // The file and the time are checked only between passes, so a pass that has begun
            // plays to its end. If the file is there already, nothing is played.
            while (! options.until->exists() && juce::Time::getMillisecondCounter() < giveUpAt)
                render (*instance, source.audio, settings);
        }
        else
        {
            render (*instance, source.audio, settings);
        }

        const auto picture = window.capture();

        // Checked before any file is created, so a failed capture leaves an earlier screenshot
        // alone.
        if (! picture.isValid())
            throw HostError ("could not read the window back from the display");

        juce::TemporaryFile pending (*options.screenshot);

        {
            // The inner scope closes the stream before the file is renamed; until then part of the
            // picture could still sit in its buffer.
            juce::FileOutputStream stream (pending.getFile());
            juce::PNGImageFormat png;

            if (! stream.openedOk() || ! png.writeImageToStream (picture, stream))
                throw HostError ("cannot write " + options.screenshot->getFullPathName().toStdString());
        }

        if (! pending.overwriteTargetFileWithTemporary())
            throw HostError ("cannot write " + options.screenshot->getFullPathName().toStdString());

        line (out, "plug-in", identityOf (*instance));
        printAppliedSettings (out, applied);
        line (out, "input", source.description);
        line (out, "window", juce::String (picture.getWidth()) + " x " + juce::String (picture.getHeight()));

        // Listed again after the run, so changes made in the window meanwhile show up here beside
        // the values printed before.
        for (const auto& value : valuesAwayFromDefaults (*instance))
            line (out, "now", value);

        line (out, "screenshot", options.screenshot->getFullPathName());
    }
}
