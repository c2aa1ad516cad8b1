// The LV2 bundle as the standard LV2 tools see it: lv2ls finds it on LV2_PATH, lv2info
// lists every control with the declared range and default, lv2_validate accepts its
// Turtle files, and lv2apply renders what the VST3 renders at the same settings.
#include "TestPaths.h"

#include <BlockPlan.h>
#include <ParameterIds.h>
#include <PluginLoader.h>
#include <PluginProcessor.h>
#include <Renderer.h>

#include <gtest/gtest.h>

namespace lv2_tool_tests
{
namespace
{
    const juce::String pluginUri { "https://www.vadorud.com/plugins/dazeduv" };

    /** Runs a tool with LV2_PATH set to the folder of the built bundle (or to another
        folder); its output, or a note that it could not run. */
    juce::String runWithBundleOnPath (juce::StringArray arguments, int* exitCode = nullptr,
                                      const juce::File& lv2Path = TestPaths::builtLv2Bundle().getParentDirectory())
    {
        // The command runs through env, so LV2_PATH is set for the child alone. The assignments
        // must stand before the tool's name, because env takes the first word that is not an
        // assignment as the command: { "lv2ls" } becomes env, LV2_PATH=folder, lv2ls.
        arguments.insert (0, "env");
        arguments.insert (1, "LV2_PATH=" + lv2Path.getFullPathName());
       #ifdef DAZEDUV_SANITIZER_RUNTIME
        // a bundle built with the sanitizers takes their runtime from the process that loads it;
        // the leaks of a tool that is not ours are not looked for
        arguments.insert (2, "LD_PRELOAD=" DAZEDUV_SANITIZER_RUNTIME);
        arguments.insert (3, "ASAN_OPTIONS=detect_leaks=0");
       #endif
        juce::ChildProcess process;

        // When the start fails, exitCode keeps the caller's value, so callers that check it begin
        // with -1, which cannot pass for success.
        if (! process.start (arguments))
            return "could not start " + arguments.joinIntoString (" ");

        // The output is read to its end before the wait; a tool that fills the pipe while nobody
        // reads it would otherwise block and run into the 60 second limit.
        const auto output = process.readAllProcessOutput();
        process.waitForProcessToFinish (60000);

        if (exitCode != nullptr)
            *exitCode = static_cast<int> (process.getExitCode());

        return output;
    }

    struct PortInfo
    {
        float minimum = NAN, maximum = NAN, defaultValue = NAN;
    };

    /** The control ports lv2info prints, by symbol. */
    std::map<juce::String, PortInfo> lv2infoControls (const juce::String& output)
    {
        std::map<juce::String, PortInfo> ports;
        // fromTokens splits at single characters, so each "\n\tPort " is first turned into one
        // control character. The empty last argument switches quote handling off, so a quotation
        // mark in a name cannot hide a port boundary. The text before the first port becomes a
        // section too.
        auto sections = juce::StringArray::fromTokens (output.replace ("\n\tPort ", "\n\x01"), "\x01", "");

        for (const auto& section : sections)
        {
            if (! section.contains ("ControlPort"))
                continue;

            const auto field = [&] (const char* name)
            {
                return section.fromFirstOccurrenceOf (juce::String (name) + ":", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
            };

            ports[field ("Symbol")] = { field ("Minimum").getFloatValue(), field ("Maximum").getFloatValue(), field ("Default").getFloatValue() };
        }

        return ports;
    }

    juce::String idOf (const juce::AudioProcessorParameter& parameter)
    {
        return dynamic_cast<const juce::AudioProcessorParameterWithID&> (parameter).getParameterID();
    }

    juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader takes over the released stream; true has the stream deleted as well when the
        // file cannot be read as WAV. In that case an empty buffer comes back, which the caller's
        // channel check catches.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        return buffer;
    }

    void writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& buffer)
    {
        // An output stream on an existing file starts at its end, so old contents have to go
        // first.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // At 32 bits JUCE's WAV writer stores floats, so the samples reach lv2apply without
        // rounding to integers. The writer owns the stream and completes the header when it is
        // destroyed, so the file is whole once this function returns.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0,
                                                                               static_cast<unsigned int> (buffer.getNumChannels()), 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
}

TEST (Lv2Tools, Lv2lsFindsTheBundleOnTheLv2Path)
{
    EXPECT_TRUE (runWithBundleOnPath ({ "lv2ls" }).contains (pluginUri));
}

TEST (Lv2Tools, HostsFileThePluginUnderItsClass)
{
    // A host knows the LV2 core's classes beside the plug-ins it finds: a folder that holds
    // the core's bundle and the built one.
    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    ASSERT_TRUE (juce::File ("/usr/lib/lv2/core.lv2").createSymbolicLink (folder.getFile().getChildFile ("core.lv2"), false));
    ASSERT_TRUE (TestPaths::builtLv2Bundle().createSymbolicLink (folder.getFile().getChildFile ("Dazeduv.lv2"), false));

    const auto output = runWithBundleOnPath ({ "lv2info", pluginUri }, nullptr, folder.getFile());
    const auto field = [&] (const char* name)
    {
        // The leading line break and tab tie the name to the start of a line indented once, so the
        // same word inside a value or deeper in the listing is not taken.
        return output.fromFirstOccurrenceOf (juce::String ("\n\t") + name + ":", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    };

    EXPECT_EQ (field ("Class"), "Distortion Plugin") << output;
    EXPECT_EQ (field ("Author"), "Vadorud") << output;

    // and the class is the plug-in's only type, for hosts that name a category after any type they find
    juce::ChildProcess sordi;
    // sordi writes the Turtle as N-Triples, one statement a line with full URIs, so a plain prefix
    // comparison finds the type statements whatever abbreviations dsp.ttl uses.
    ASSERT_TRUE (sordi.start (juce::StringArray { "sordi", TestPaths::builtLv2Bundle().getChildFile ("dsp.ttl").getFullPathName() }));
    juce::StringArray types;

    for (const auto& triple : juce::StringArray::fromLines (sordi.readAllProcessOutput()))
        if (triple.startsWith ("<" + pluginUri + "> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> "))
            types.add (triple);

    ASSERT_EQ (types.size(), 1) << types.joinIntoString ("\n");
    EXPECT_TRUE (types[0].contains ("<http://lv2plug.in/ns/lv2core#DistortionPlugin>")) << types[0];
}

TEST (Lv2Tools, Lv2infoListsEveryControlWithItsRangeAndDefault)
{
    const auto output = runWithBundleOnPath ({ "lv2info", pluginUri });
    const auto controls = lv2infoControls (output);
    // The processor linked into the test supplies the expected values, so a parameter added or
    // changed in the code is checked here without a list to update.
    zavida::ZavidaAudioProcessor reference;

    for (auto* parameter : reference.getParameters())
    {
        const auto& declared = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto id = idOf (declared) == "host_bypass" ? juce::String ("enabled") : idOf (declared);
        SCOPED_TRACE (id);
        const auto found = controls.find (id);
        ASSERT_NE (found, controls.end()) << output;

        if (id == "enabled")
        {
            // the host's bypass: enabled (1) unless bypassed
            EXPECT_EQ (found->second.defaultValue, 1.0f);
            continue;
        }

        const auto& range = declared.getNormalisableRange();
        EXPECT_FLOAT_EQ (found->second.minimum, range.start);
        EXPECT_FLOAT_EQ (found->second.maximum, range.end);
        // The default is stored normalised and is converted into the range first. The tolerance
        // grows with the upper end: an end of 20000 allows 2, an end of 1 or less allows 0.0001.
        EXPECT_NEAR (found->second.defaultValue, declared.convertFrom0to1 (declared.getDefaultValue()), 1.0e-4f * juce::jmax (1.0f, range.end));
    }
}

TEST (Lv2Tools, Lv2infoListsEveryPresetOfThePluginsBrowser)
{
    const auto output = runWithBundleOnPath ({ "lv2info", pluginUri });
    const auto listed = output.fromFirstOccurrenceOf ("Presets:", false, false).upToFirstOccurrenceOf ("Port 0:", false, false);
    zavida::ZavidaAudioProcessor reference;
    int count = 0;

    for (const auto& preset : reference.getPresetManager().getAllPresets())
    {
        if (! std::holds_alternative<zavida::BinaryPreset> (preset.source))
            continue;

        ++count;
        // Trimmed lines are compared whole, so a preset whose name is only part of another's is
        // not taken as listed.
        EXPECT_TRUE ([&] { auto lines = juce::StringArray::fromLines (listed); lines.trim(); return lines; }().contains (preset.name)) << preset.name << "\n" << output;
    }

    // The loop alone would pass with no presets at all, so the number is fixed here and has to
    // change with the set of BinaryPreset entries. The line count after it catches entries lv2info
    // lists beyond these.
    EXPECT_EQ (count, 19);
    EXPECT_EQ (juce::StringArray::fromLines (listed.trim()).size(), count) << listed;
}

TEST (Lv2Tools, Lv2validateFindsNoErrorInTheTurtleFiles)
{
    const auto bundle = TestPaths::builtLv2Bundle();
    int exitCode = -1;
    const auto output = runWithBundleOnPath ({ "lv2_validate", bundle.getChildFile ("manifest.ttl").getFullPathName(),
                                               bundle.getChildFile ("dsp.ttl").getFullPathName(),
                                               bundle.getChildFile ("ui.ttl").getFullPathName(),
                                               bundle.getChildFile ("presets.ttl").getFullPathName() }, &exitCode);
    EXPECT_EQ (exitCode, 0) << output;
    EXPECT_TRUE (output.contains ("Found 0 errors")) << output;
}

TEST (Lv2Tools, Lv2applyRendersWhatTheVst3RendersAtTheSameSettings)
{
    // The values are in each parameter's own units, and the names serve both as LV2 symbols and as
    // VST3 parameter IDs, so one list sets up both renders.
    const std::pair<const char*, float> settings[] { { "control_drive", 80.0f }, { "control_drive_type", 2.0f },
                                                     { "flavour_delay_blend", 70.0f }, { "thicken_width", 150.0f },
                                                     { "input_gain", 3.0f } };
    juce::TemporaryFile input (".wav"), output (".wav");
    juce::AudioBuffer<float> noise (2, 48000);
    juce::Random random (11);

    // The fixed seed repeats the same noise on each run. A random number from 0 to 1 is spread
    // over -0.25 to 0.25: 0.75 becomes 0.5, then 0.125.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

    writeFloatWav (input.getFile(), noise);

    juce::StringArray arguments { "lv2apply", "-i", input.getFile().getFullPathName(), "-o", output.getFile().getFullPathName() };

    for (const auto& [symbol, value] : settings)
        arguments.addArray ({ "-c", symbol, juce::String (value) });

    arguments.add (pluginUri);
    int exitCode = -1;
    const auto log = runWithBundleOnPath (arguments, &exitCode);
    ASSERT_EQ (exitCode, 0) << log;
    const auto applied = readWav (output.getFile());

    juce::String error;
    auto vst3 = dazeduv::host::loadPlugin (TestPaths::builtBundle(), error);
    ASSERT_NE (vst3, nullptr) << error;

    for (const auto& [id, value] : settings)
    {
        auto* parameter = dazeduv::host::findParameter (*vst3, id);
        ASSERT_NE (parameter, nullptr) << id;
        // setValue takes 0 to 1, so a temporary processor converts the value with the declared
        // range. It lives until the end of the statement, which keeps the pointer from getParam
        // valid.
        parameter->setValue (zavida::ZavidaAudioProcessor().getParameterManager().getParam (id)->convertTo0to1 (value));
    }

    const auto rendered = dazeduv::host::render (*vst3, noise, 2, 48000.0, dazeduv::host::BlockPlan::fixed (512));
    ASSERT_EQ (applied.getNumChannels(), 2);
    ASSERT_EQ (applied.getNumSamples(), rendered.getNumSamples());
    float largest = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            largest = juce::jmax (largest, std::abs (applied.getSample (c, i) - rendered.getSample (c, i)));

    // The limit holds for the single worst sample of both channels, about 120 dB below full scale.
    EXPECT_LE (largest, 1.0e-6f);
}
} // namespace lv2_tool_tests
