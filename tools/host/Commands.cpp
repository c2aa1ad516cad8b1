#include "Commands.h"

#include "AudioFiles.h"
#include "DemoSignal.h"
#include "HostError.h"
#include "Levels.h"
#include "ParameterIds.h"
#include "PluginLoader.h"
#include "Renderer.h"

namespace dazeduv::host
{
    namespace
    {
        void line (std::ostream& out, const juce::String& key, const juce::String& value)
        {
            out << (key + ":").paddedRight (' ', 14) << value << "\n";
        }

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

        juce::String channelName (int channel, int numChannels)
        {
            if (numChannels == 1)
                return "mono";

            if (numChannels == 2)
                return channel == 0 ? "left" : "right";

            return "ch " + juce::String (channel + 1);
        }

        void printLevels (std::ostream& out, const juce::String& side, const juce::AudioBuffer<float>& buffer)
        {
            const auto levels = measureLevels (buffer);

            for (size_t channel = 0; channel < levels.size(); ++channel)
            {
                const auto& level = levels[channel];
                auto text = (side + " " + channelName (static_cast<int> (channel), buffer.getNumChannels())).paddedRight (' ', 12)
                            + formatDecibels (level.peak).paddedLeft (' ', 8)
                            + formatDecibels (level.rms).paddedLeft (' ', 10);

                if (level.nonFiniteSamples > 0)
                    text << "   (" << level.nonFiniteSamples << " NaN/inf samples)";

                out << "  " << text << "\n";
            }
        }

        struct Source
        {
            juce::AudioBuffer<float> audio;
            double sampleRate;
            juce::String description;
        };

        Source loadSource (const HostOptions& options)
        {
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

            return { fitChannels (loaded.buffer, options.layout.inputs), loaded.sampleRate,
                     options.input->getFullPathName() + " (" + juce::String (loaded.buffer.getNumChannels()) + " ch)" };
        }
    }

    void listPlugin (const HostOptions& options, std::ostream& out)
    {
        const auto instance = loadPluginOrThrow (options.plugin);
        const auto description = instance->getPluginDescription();

        line (out, "name", description.name);
        line (out, "manufacturer", description.manufacturerName);
        line (out, "version", description.version);
        line (out, "format", description.pluginFormatName);
        line (out, "unique id", "0x" + juce::String::toHexString (description.uniqueId).paddedLeft ('0', 8));
        line (out, "category", description.category);
        line (out, "bundle", description.fileOrIdentifier);
        line (out, "programs", juce::String (instance->getNumPrograms()));

        const auto& parameters = instance->getParameters();
        const auto ids = parameterTextIds (*instance);

        line (out, "parameters", juce::String (parameters.size()));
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

    void renderWithPlugin (const HostOptions& options, std::ostream& out)
    {
        const auto instance = loadPluginOrThrow (options.plugin);
        const auto source = loadSource (options);

        juce::StringArray assignments;

        for (const auto& assignment : options.parameters)
        {
            auto& parameter = setParameterFromText (*instance, assignment.id, assignment.valueText);
            assignments.add (assignment.id + " = " + parameter.getText (parameter.getValue(), 1024));
        }

        RenderSettings settings;
        settings.outputChannels = options.layout.outputs;
        settings.sampleRate = source.sampleRate;
        settings.blocks = options.blocks;

        const auto processed = render (*instance, source.audio, settings);

        // Both files are complete before either takes its name.
        PendingWavFile dryFile (options.dry, source.audio, source.sampleRate);
        PendingWavFile outputFile (options.output, processed, source.sampleRate);
        dryFile.commit();
        outputFile.commit();

        const auto numSamples = source.audio.getNumSamples();

        line (out, "plug-in", identityOf (*instance));
        line (out, "input", source.description);
        line (out, "layout", layoutText (options.layout));
        line (out, "sample rate", juce::String (source.sampleRate, 0) + " Hz");
        line (out, "block size", options.blocks.describe());
        line (out, "length", juce::String (numSamples / source.sampleRate, 3) + " s (" + juce::String (numSamples) + " samples)");

        for (const auto& assignment : assignments)
            line (out, "set", assignment);

        line (out, "latency", juce::String (instance->getLatencySamples()) + " samples");
        out << "  " << juce::String ("dBFS").paddedRight (' ', 12) << juce::String ("peak").paddedLeft (' ', 8)
            << juce::String ("RMS").paddedLeft (' ', 10) << "\n";
        printLevels (out, "in", source.audio);
        printLevels (out, "out", processed);
        line (out, "output", options.output.getFullPathName());
        line (out, "dry", options.dry.getFullPathName());
    }
}
