// The plug-in's presets in the hosts' own preset menus: every LV2 preset of the bundle,
// applied as an LV2 host applies it (lilv), and every .vstpreset file, loaded as a VST3
// host loads it (JUCE's VST3 hosting, which reads the files with the VST3 SDK's own
// reader), sounds to the last bit as the same preset loaded from the plug-in's browser.
// Damaged, truncated and foreign files change nothing.
#include "HostedTestSupport.h"

#include <DemoSignal.h>
#include <HostPresetFiles.h>
#include <MinimalLv2Host.h>
#include <Renderer.h>

#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <gtest/gtest.h>

namespace host_preset_tests
{
namespace
{
    // The rate and block size that every render here shares. A bit-exact comparison holds only
    // when both sides process the same signal in the same blocks.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    const char* const pluginUri = "https://www.vadorud.com/plugins/dazeduv";

    // Built on the first call and then shared by reference, so callers that process in place take
    // their own copy. The integer division cuts the tail: a demo of 72000 frames gives 281 blocks
    // of 256, which is 71936 frames.
    const juce::AudioBuffer<float>& input()
    {
        // whole blocks: an LV2 host runs the length it connected
        static const auto signal = []
        {
            const auto demo = dazeduv::host::makeDemoSignal (rate, 1.5, 2);
            juce::AudioBuffer<float> whole (2, demo.getNumSamples() / blockSize * blockSize);

            for (int c = 0; c < 2; ++c)
                whole.copyFrom (c, 0, demo, c, 0, whole.getNumSamples());

            return whole;
        }();

        return signal;
    }

    /** The plug-in's presets by name, as its browser has them. */
    std::vector<zavida::Preset> browserPresets (zavida::ZavidaAudioProcessor& processor)
    {
        std::vector<zavida::Preset> result;

        // Only presets whose source holds a BinaryPreset count; whatever else the manager lists is
        // left out. The result holds copies.
        for (const auto& preset : processor.getPresetManager().getAllPresets())
            if (std::holds_alternative<zavida::BinaryPreset> (preset.source))
                result.push_back (preset);

        return result;
    }

    /** The input through a new instance, prepared at the defaults, that the browser then
        loads a preset into, in blocks of blockSize: what a user hears choosing it there. */
    juce::AudioBuffer<float> renderFromBrowser (const juce::String& name, bool loadBeforePreparing)
    {
        // The preset is loaded once, on one side of prepareToPlay as the flag says. A name that
        // matches no preset loads nothing, and the render is then that of the defaults.
        zavida::ZavidaAudioProcessor processor;
        auto load = [&]
        {
            for (const auto& preset : browserPresets (processor))
                if (preset.name == name)
                    processor.getPresetManager().loadPreset (preset);
        };

        if (loadBeforePreparing)
            load();

        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);

        if (! loadBeforePreparing)
            load();

        auto audio = input();
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
        {
            // The block points into audio's own channels, so processBlock writes its result
            // straight into the buffer that is returned.
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, audio.getNumSamples() - start));
            processor.processBlock (block, midi);
        }

        processor.releaseResources();
        return audio;
    }

    // Compares bit patterns rather than values, so 0.0 and -0.0 count as different. The channel
    // and sample counts are taken from a; b must have at least as many of both.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {

        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * static_cast<size_t> (a.getNumSamples())) != 0)
                return false;

        return true;
    }

    /** An LV2 host: the built bundle alone, one instance activated at the port defaults. */
    struct Lv2Session
    {
        Lv2Session() : host (TestPaths::builtLv2Bundle().getFullPathName().toStdString(), pluginUri, rate, blockSize), instance (host) {}

        // Called by lilv_state_restore for each port value in the state. It is static because lilv
        // takes a plain C function; the session comes back through userData.
        static void setPortValue (const char* symbol, void* userData, const void* value, uint32_t size, uint32_t type)
        {
            auto& session = *static_cast<Lv2Session*> (userData);
            auto* node = lilv_new_string (session.host.world, symbol);
            const auto* port = lilv_plugin_get_port_by_symbol (session.host.plugin, node);
            lilv_node_free (node);

            // Only a four-byte float is taken over; a symbol the plug-in lacks, or a value of
            // another type, is passed over. The type is a number from the host's own map, so the
            // state must have been created with that same map for the two to match.
            if (port != nullptr && size == sizeof (float) && type == session.host.map.map (session.host.map.handle, LV2_ATOM__Float))
                session.instance.values[lilv_port_get_index (session.host.plugin, port)] = *static_cast<const float*> (value);
        }

        /** Applies a preset as an LV2 host does: its port values and its state. */
        bool apply (LilvState* state)
        {
            // lilv gives null when it could make no state from its source. The instance is then
            // left untouched.
            if (state == nullptr)
                return false;

            // Port values arrive through setPortValue while this call runs, with this as its
            // userData. The plug-in's own state properties go to the instance itself.
            lilv_state_restore (state, instance.instance, setPortValue, this, 0, host.features.data());
            // apply owns the state it is given and frees it here, so a caller may pass a new one
            // straight in and must not use it afterwards.
            lilv_state_free (state);
            return true;
        }

        // Runs the whole input through the one instance. The instance keeps what earlier blocks
        // left in it, so a second call need not give the same audio as the first.
        juce::AudioBuffer<float> render()
        {
            auto audio = input();

            for (int start = 0; start < audio.getNumSamples(); start += blockSize)
            {
                // inputs holds port indices, and audio is looked up by port index: channel c goes
                // to the buffer of the c-th input port. A full blockSize is always copied, which
                // is why the input must be whole blocks.
                for (size_t c = 0; c < instance.inputs.size(); ++c)
                    std::copy_n (audio.getReadPointer (static_cast<int> (c), start), blockSize, instance.audio[instance.inputs[c]].begin());

                instance.run();

                // The output overwrites the same stretch of audio that was read above; this is
                // safe because the input was copied out before the run.
                for (size_t c = 0; c < instance.outputs.size(); ++c)
                    std::copy_n (instance.audio[instance.outputs[c]].begin(), blockSize, audio.getWritePointer (static_cast<int> (c), start));
            }

            return audio;
        }

        float latency()
        {
            auto* symbol = lilv_new_string (host.world, "latency");
            // The port belongs to the plug-in, not to the name used to find it, so the name can be
            // freed before the port is used.
            const auto* port = lilv_plugin_get_port_by_symbol (host.plugin, symbol);
            lilv_node_free (symbol);
            return instance.values[lilv_port_get_index (host.plugin, port)];
        }

        // Must stay declared before instance: members are built in this order and destroyed in
        // reverse, and the instance is made from the host.
        dazeduv::lv2host::Host host;
        dazeduv::lv2host::Instance instance;
    };

    /** The presets the bundle declares: each one's URI and label. */
    std::vector<std::pair<std::string, std::string>> lv2Presets (dazeduv::lv2host::Host& host)
    {
        std::vector<std::pair<std::string, std::string>> result;
        auto* presetClass = lilv_new_uri (host.world, LV2_PRESETS__Preset);
        auto* label = lilv_new_uri (host.world, LILV_NS_RDFS "label");
        // Finds the resources of the preset class that say they apply to this plug-in. The
        // returned collection owns its nodes, so preset in the loop is only borrowed.
        auto* related = lilv_plugin_get_related (host.plugin, presetClass);

        LILV_FOREACH (nodes, i, related)
        {
            const auto* preset = lilv_nodes_get (related, i);
            // The bundle's manifest may only name a preset and point to the file that describes
            // it. Loading the resource brings that file into the world, so that the label can be
            // found next.
            lilv_world_load_resource (host.world, preset);
            auto* labels = lilv_world_find_nodes (host.world, preset, label, nullptr);
            // Both strings are copied before the nodes they come from are freed. A preset without
            // a label is kept with an empty one, so it shows up in the name comparison instead of
            // vanishing.
            result.emplace_back (lilv_node_as_uri (preset), labels != nullptr && lilv_nodes_size (labels) > 0
                                                                ? lilv_node_as_string (lilv_nodes_get_first (labels)) : "");
            lilv_nodes_free (labels);
        }

        lilv_nodes_free (related);
        lilv_node_free (label);
        lilv_node_free (presetClass);
        return result;
    }

    // Looks in the folder itself, not below it. Sorting makes the order independent of the file
    // system, so the first file is the same one on each run.
    juce::Array<juce::File> vst3PresetFiles()
    {
        auto files = juce::File (DAZEDUV_TEST_VST3_PRESETS).findChildFiles (juce::File::findFiles, false, "*.vstpreset");
        files.sort();
        return files;
    }

    /** What a VST3 host does with a .vstpreset file the user picks. */
    bool loadVstPreset (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& bytes)
    {
        // JUCE hands a plug-in's format-specific side to a visitor. visitVST3Client is called only
        // for a VST3 plug-in, so for another format loaded stays false.
        struct Visitor : juce::ExtensionsVisitor
        {
            explicit Visitor (const juce::MemoryBlock& b) : file (b) {}
            void visitVST3Client (const VST3Client& client) override { loaded = client.setPreset (file); }

            // A reference, not a copy: the caller's bytes must outlive the visitor, which they do
            // because getExtensions is finished before the function returns.
            const juce::MemoryBlock& file;
            bool loaded = false;
        } visitor { bytes };

        plugin.getExtensions (visitor);
        return visitor.loaded;
    }

    // A file that cannot be read gives an empty block, not an error.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
}

// Compares three sets of names: the browser's, the LV2 labels and the VST3 file names without
// their extension. Adding or removing a preset means changing the 19 here and in the VST3 test
// below.
TEST (HostPresets, EveryPresetOfTheBrowserIsInBothHostsMenusOnce)
{
    zavida::ZavidaAudioProcessor processor;
    std::set<std::string> names;

    for (const auto& preset : browserPresets (processor))
        names.insert (preset.name.toStdString());

    EXPECT_EQ (names.size(), 19u);
    EXPECT_EQ (names.count ("Default Preset"), 1u);

    Lv2Session session;
    std::set<std::string> lv2Names, uris;

    for (const auto& [uri, label] : lv2Presets (session.host))
    {
        lv2Names.insert (label);
        uris.insert (uri);
    }

    EXPECT_EQ (lv2Names, names);
    // A set of labels hides duplicates, so the URIs are counted too: 19 names reached through 20
    // URIs would pass the check above and fail here.
    EXPECT_EQ (uris.size(), names.size());

    std::set<std::string> vst3Names;

    for (const auto& file : vst3PresetFiles())
        vst3Names.insert (file.getFileNameWithoutExtension().toStdString());

    EXPECT_EQ (vst3Names, names);
}

// Each preset gets a session of its own, so nothing from the preset before it can colour the
// sound; lister serves only to find the URIs.
TEST (HostPresets, EveryLv2PresetAppliedByAnLv2HostSoundsAsTheBrowsersPreset)
{
    Lv2Session lister;
    const auto presets = lv2Presets (lister.host);
    ASSERT_FALSE (presets.empty());

    for (const auto& [uri, label] : presets)
    {
        SCOPED_TRACE (label);
        Lv2Session session;
        auto* node = lilv_new_uri (session.host.world, uri.c_str());
        // The state is read from what the world has loaded, so the preset's resource has to be
        // loaded into this new session's world first.
        lilv_world_load_resource (session.host.world, node);
        ASSERT_TRUE (session.apply (lilv_state_new_from_world (session.host.world, &session.host.map, node)));
        lilv_node_free (node);

        const auto throughHost = session.render();
        // false loads the preset after preparing, matching the LV2 side, where the instance is
        // already active when the state is applied.
        const auto fromBrowser = renderFromBrowser (label, false);
        // Two silent renders would also be identical, so this makes sure there is something to
        // compare.
        EXPECT_GT (fromBrowser.getMagnitude (0, fromBrowser.getNumSamples()), 0.01f);
        EXPECT_TRUE (identical (throughHost, fromBrowser));
    }
}

// Here both sides load the preset before the render, and both go through the same render function
// with the same settings, so only the way the preset was loaded differs.
TEST (HostPresets, EveryVstPresetLoadedByAVst3HostSoundsAsTheBrowsersPreset)
{
    const auto files = vst3PresetFiles();
    ASSERT_EQ (files.size(), 19);

    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        hostedtest::Hosted plugin { hostedtest::load() };
        ASSERT_TRUE (loadVstPreset (*plugin, bytesOf (file)));

        dazeduv::host::RenderSettings settings;
        settings.sampleRate = rate;
        settings.blocks = dazeduv::host::BlockPlan::fixed (blockSize);
        const auto throughHost = dazeduv::host::render (*plugin, input(), settings);

        zavida::ZavidaAudioProcessor processor;

        for (const auto& preset : browserPresets (processor))
            if (preset.name == file.getFileNameWithoutExtension())
                processor.getPresetManager().loadPreset (preset);

        EXPECT_TRUE (identical (throughHost, dazeduv::host::render (processor, input(), settings)));
    }
}

TEST (HostPresets, DamagedTruncatedAndForeignPresetFilesChangeNothing)
{
    const auto good = bytesOf (vst3PresetFiles()[0]);
    // A copy, because good must stay whole for the truncated case. The exclusive or with a nonzero
    // value changes each byte it touches, and the file keeps its length.
    juce::MemoryBlock damagedState (good);

    // the component state scrambled inside a well-formed file
    for (size_t i = 60; i < damagedState.getSize() - 100; i += 7)
        damagedState[i] = static_cast<char> (damagedState[i] ^ 0x5a);

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
    } vst3Files[] {
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "a damaged state", damagedState },
        { "another plug-in's", hostpresets::vst3PresetFile ("0123456789ABCDEF0123456789ABCDEF", juce::MemoryBlock ("state", 5)) },
        { "not a preset file", juce::MemoryBlock ("RIFF....WAVEfmt ", 16) },
        { "empty", {} },
    };

    for (const auto& file : vst3Files)
    {
        SCOPED_TRACE (file.name);
        hostedtest::Hosted plugin { hostedtest::load() };
        // Moves a parameter before the file is loaded, so a load that put the drive back to some
        // other value would show up in the chunk compared below.
        dazeduv::host::setParameterFromText (*plugin, "control_drive", "83%");
        const auto before = hostedtest::chunkOf (*plugin).withoutTrailer();

        // The result is ignored on purpose of the check: what counts is the state afterwards, not
        // whether the load reports success.
        loadVstPreset (*plugin, file.bytes);
        // Pending messages are delivered before the second chunk is read, so that a change still
        // on its way would be seen.
        hostedtest::deliverPendingHostMessages();
        EXPECT_EQ (hostedtest::chunkOf (*plugin).withoutTrailer(), before);
    }

    // LV2: a preset whose Turtle breaks off, one whose state is damaged, one of another plug-in
    Lv2Session lister;
    const auto presets = lv2Presets (lister.host);
    const auto presetsTtl = TestPaths::builtLv2Bundle().getChildFile ("presets.ttl").loadFileAsString();
    // Takes the first preset's state as it stands in the bundle: the text after the property's
    // opening quote, up to the closing one. If the property is not found the result is empty, and
    // the length check stops the test before the text is sliced below.
    const auto firstState = presetsTtl.fromFirstOccurrenceOf (":StateString> \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
    ASSERT_GT (firstState.length(), 100);

    // Builds a Turtle document with one preset, whose only state property is the plug-in's
    // StateString.
    const auto presetText = [&] (const juce::String& appliesTo, const juce::String& state)
    {
        return "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n<urn:test:preset> a pset:Preset ; lv2:appliesTo <"
               + appliesTo + "> ; state:state [ <" + juce::String (pluginUri) + ":StateString> \"" + state + "\" ] .\n";
    };

    // With a state of 400 characters, the truncated text loses 240: the 6 that close the document
    // and 234 of the state, so the string is never closed. With 300, the damaged one keeps the
    // first 100, has %% in place of the next two and goes on from 102, so its length is unchanged.
    const struct
    {
        const char* name;
        juce::String text;
    } lv2Files[] {
        { "truncated", presetText (pluginUri, firstState).dropLastCharacters (firstState.length() / 2 + 40) },
        { "a damaged state", presetText (pluginUri, firstState.substring (0, firstState.length() / 3) + "%%" + firstState.substring (firstState.length() / 3 + 2)) },
        { "another plug-in's", presetText ("urn:another:plugin", "8.vIWYyUF") },
        { "an empty state", presetText (pluginUri, "") },
    };

    for (const auto& file : lv2Files)
    {
        SCOPED_TRACE (file.name);
        Lv2Session session;
        auto* chooseDrive = lilv_new_string (session.host.world, "control_drive");
        const auto drivePort = lilv_port_get_index (session.host.plugin, lilv_plugin_get_port_by_symbol (session.host.plugin, chooseDrive));
        lilv_node_free (chooseDrive);
        session.instance.values[drivePort] = 83.0f;
        // Also gives the session a history of one full render, which the twin below has to repeat.
        const auto reference = session.render();

        const juce::TemporaryFile ttl (".ttl");
        ttl.getFile().replaceWithText (file.text);
        session.apply (lilv_state_new_from_file (session.host.world, &session.host.map, nullptr, ttl.getFile().getFullPathName().toRawUTF8()));

        // the instance plays on as it did: what the rendered block leaves in it is the same
        Lv2Session twin;
        twin.instance.values[drivePort] = 83.0f;
        twin.render();
        // Compares the second render of each session. The first cannot serve as the yardstick,
        // since the instance carries its inner state from one render into the next.
        EXPECT_TRUE (identical (session.render(), twin.render()));
        EXPECT_GT (reference.getMagnitude (0, reference.getNumSamples()), 0.01f);
    }
}

TEST (HostPresets, AnLv2HostReadsTheLatencyOfTheQualitySetBeforeActivationAfterTheFirstRun)
{
    // Each pair is a value for the quality port and whether a latency above zero is expected: for
    // 1 and 2 yes, for 0 no.
    for (const auto& [quality, expected] : { std::pair { 1.0f, true }, std::pair { 2.0f, true }, std::pair { 0.0f, false } })
    {
        SCOPED_TRACE (quality);
        dazeduv::lv2host::Host host (TestPaths::builtLv2Bundle().getFullPathName().toStdString(), pluginUri, rate, blockSize);
        dazeduv::lv2host::Instance instance (host);
        auto* symbol = lilv_new_string (host.world, "quality");
        const auto qualityPort = lilv_port_get_index (host.plugin, lilv_plugin_get_port_by_symbol (host.plugin, symbol));
        lilv_node_free (symbol);
        symbol = lilv_new_string (host.world, "latency");
        const auto latencyPort = lilv_port_get_index (host.plugin, lilv_plugin_get_port_by_symbol (host.plugin, symbol));
        lilv_node_free (symbol);

        // the host sets the port, activates the instance again, and reads after one run
        lilv_instance_deactivate (instance.instance);
        instance.values[qualityPort] = quality;
        lilv_instance_activate (instance.instance);
        // An LV2 plug-in writes its output ports while it runs, so the latency port is read only
        // after this one block.
        instance.run();
        EXPECT_EQ (instance.values[latencyPort] > 0.0f, expected) << instance.values[latencyPort];

        hostedtest::Hosted vst3 { hostedtest::load() };
        // Spells the port's number as the text the VST3 parameter takes: 2 is Ultra, 1 is High and
        // 0 is Normal. The exact float comparison works because the values are the literals listed
        // above.
        dazeduv::host::setParameterFromText (*vst3, "quality", quality == 2.0f ? "Ultra" : quality == 1.0f ? "High" : "Normal");
        hostedtest::deliverPendingHostMessages();
        // The latency is read after preparing at the same rate and block size as the LV2 instance,
        // so the two numbers can be compared directly.
        vst3->prepareToPlay (rate, blockSize);
        EXPECT_EQ (instance.values[latencyPort], static_cast<float> (vst3->getLatencySamples())) << "the same delay through both bundles";
        vst3->releaseResources();
    }
}
} // namespace host_preset_tests
