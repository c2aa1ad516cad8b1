// The plug-in as a host sees it: the built VST3 bundle loaded through JUCE's VST3
// hosting, never through our own classes. Our classes appear only as the reference
// for plain values (ranges), which a host has no way to read.
#include "TestPaths.h"

#include <BlockPlan.h>
#include <ParameterIds.h>
#include <PluginLoader.h>
#include <PluginProcessor.h>
#include <Renderer.h>

#include <gtest/gtest.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

namespace hosted_plugin_tests
{
using namespace dazeduv::host;

namespace
{
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        const char* defaultText;
    };

    // The rows stand in the order the host lists the parameters, because one test compares them by
    // position; a new parameter goes in at its own place. Texts are compared exactly, so "0.0dB"
    // and "0.0db" are different.
    const ExpectedParameter expectedParameters[] {
        { "power", "Power", "On" },
        { "host_bypass", "Host Bypass", "Off" },
        { "input_gain", "Input Gain", "0.0dB" },
        { "output_gain", "Output Gain", "0.0dB" },
        { "mix", "Mix", "100%" },
        { "safety_limiter", "Safety Limiter", "On" },
        { "control_power", "Control Power", "On" },
        { "control_gain", "Control Gain", "0.0db" },
        { "control_locut", "Control LoCut", "20Hz" },
        { "control_hicut", "Control HiCut", "20.0kHz" },
        { "control_drive", "Control Drive", "50%" },
        { "control_drive_type", "Control Drive Type", "Mode2" },
        { "control_mix", "Control Mix", "25%" },
        { "control_chop", "Control Chop", "75%" },
        { "control_release", "Control Release", "30ms" },
        { "thicken_power", "Thicken Power", "On" },
        { "thicken_gain", "Thicken Gain", "0.0db" },
        { "thicken_spread", "Thicken Spread", "50%" },
        { "thicken_diffuse", "Thicken Diffuse", "25%" },
        { "thicken_tone", "Thicken Tone", "50%" },
        { "thicken_width", "Thicken Width", "100%" },
        { "thicken_solo", "Thicken Solo", "Thicken Solo Off" },
        { "flavour_power", "Flavour Power", "On" },
        { "flavour_gain", "Flavour Gain", "0.0db" },
        { "flavour_reverb_tail", "Flavour Reverb Tail", "2.5s" },
        { "flavour_detune", "Flavour Detune", "35%" },
        { "flavour_delay_repeats", "Flavour Delay Repeats", "25%" },
        { "flavour_delay_repeats_type", "Flavour Delay Repeats Type", "Mode2" },
        { "flavour_delay_blend", "Flavour Delay Blend", "35%" },
        { "flavour_tilt", "Flavour Tilt", "0%" },
        { "flavour_duck", "Flavour Duck", "25%" },
        { "quality", "Quality", "Normal" },
    };

    // Every test starts with a newly loaded bundle at its defaults. Values go to and from the
    // hosted instance in normalised form, and the reference turns them into plain units and back.
    class HostedPlugin : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            juce::String error;
            plugin = loadPlugin (TestPaths::builtBundle(), error);
            ASSERT_NE (plugin, nullptr) << error;
        }

        juce::AudioProcessorParameter& parameter (const juce::String& id)
        {
            auto* found = findParameter (*plugin, id);

            // The function returns a reference and so cannot report a missing parameter as null.
            // GoogleTest catches the exception and fails the test with this message.
            if (found == nullptr)
                throw std::runtime_error ("no parameter " + id.toStdString());

            return *found;
        }

        /** The plain value of a normalised one, from our own declaration's range. */
        float plain (const juce::String& id, float normalised)
        {
            // The range may be skewed, so the reference's own conversion is needed: 0.5 of
            // control_release is 100 ms. The id must be one the plug-in declares.
            return reference.getParameterManager().getParam (id)->convertFrom0to1 (normalised);
        }

        float normalised (const juce::String& id, float plainValue)
        {
            return reference.getParameterManager().getParam (id)->convertTo0to1 (plainValue);
        }

        zavida::ZavidaAudioProcessor reference;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };

    /** How far a value may be from the one a text was made from: half a step of the
        text's last digit ("1.0kHz": 50 Hz, "+3.0dB": 0.05, "30ms" or "On": 0.5). */
    float displayRounding (const juce::String& text)
    {
        // One decimal of a kilohertz is a step of 100 Hz, and half of it is 50, measured in the
        // parameter's plain unit of hertz.
        if (text.containsIgnoreCase ("khz"))
            return 50.0f;

        // Texts that end in "s" are kept apart because the reverb tail's plain value is an index,
        // not seconds: "2.5s" stands for 4, so its decimal point says nothing about the step.
        return text.containsChar ('.') && ! text.endsWith ("s") ? 0.05f : 0.5f;
    }

    /** The plug-in's own state inside a state blob of JUCE's VST3 host. */
    juce::MemoryBlock componentChunkOf (const juce::MemoryBlock& hostState)
    {
        // Stays empty when the blob holds no readable XML or no IComponent element, so callers
        // check the size before relying on the content.
        juce::MemoryBlock chunk;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize())))
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());

        return chunk;
    }

    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
    {
        // Unlike the reader above, this does not check for missing XML or a missing element, so it
        // must be given a state that the host itself wrote.
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        auto* component = xml->getChildByName ("IComponent");
        // The old text has to go first, otherwise the new chunk would be appended to it and the
        // two would be read as one.
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    // The seed is fixed, so a failure can be repeated with the same samples. They fill the range
    // from -1 up to, but not including, 1.
    juce::AudioBuffer<float> noise (int channels, int samples)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        juce::Random random (42);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        return buffer;
    }
}

TEST_F (HostedPlugin, ShowsItsIdentity)
{
    const auto description = plugin->getPluginDescription();

    EXPECT_EQ (plugin->getName(), "Dazeduv");
    EXPECT_EQ (description.manufacturerName, "Vadorud");
    EXPECT_EQ (description.version, "1.0.0");
    EXPECT_EQ (description.category, "Fx");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    // The expected 2.5 seconds is the default reverb tail, shown as "2.5s" in the table above, so
    // a change of that default changes this number too.
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 2.5) << "the default reverb outlasts the default echoes";
    EXPECT_TRUE (plugin->hasEditor());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
}

TEST_F (HostedPlugin, ListsTheParametersInHostOrderWithIdsNamesAndDefaults)
{
    const auto& parameters = plugin->getParameters();
    // The count must be settled before the loop, which uses one index for both lists.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expectedParameters)));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* p = parameters[i];
        SCOPED_TRACE (expected.id);

        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (hosted, nullptr);
        // The host knows a VST3 parameter by a number, so the expected id is converted to that
        // number before the two are compared.
        EXPECT_EQ (hosted->getParameterID(), juce::String (vst3NumberForParameterId (expected.id)));
        EXPECT_EQ (p->getName (100), expected.name);
        // The label is empty because the unit is already part of the value's text; a host that
        // showed both would print the unit twice.
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getText (p->getDefaultValue(), 100), expected.defaultText);
        // Nothing has been changed since loading, so the current value must show the same text as
        // the default.
        EXPECT_EQ (p->getCurrentValueAsText(), expected.defaultText);
        EXPECT_TRUE (p->isAutomatable());
    }

    ASSERT_NE (plugin->getBypassParameter(), nullptr);
    EXPECT_EQ (plugin->getBypassParameter()->getName (100), "Host Bypass");
}

TEST_F (HostedPlugin, ShowsValueTextsWithTheirUnits)
{
    // Halves go to the even neighbour: 49.5 shows 50% and 440.5 shows 440Hz. The change to kHz
    // depends on the value and not on the rounded text, so 999.7 still shows 1000Hz while 1000
    // shows 1.0kHz. The reverb tail is an index, where 9 is 5.0s.
    const struct { const char* id; float plainValue; const char* text; } cases[] {
        { "input_gain", 3.0f, "+3.0dB" },
        { "output_gain", -12.5f, "-12.5dB" },
        { "control_gain", 3.0f, "+3.0db" },
        { "mix", 49.5f, "50%" },
        { "control_release", 30.0f, "30ms" },
        { "control_release", 100.0f, "100ms" },
        { "control_hicut", 999.7f, "1000Hz" },
        { "control_hicut", 1000.0f, "1.0kHz" },
        { "control_locut", 440.5f, "440Hz" },
        { "flavour_tilt", -35.0f, "-35%" },
        { "thicken_solo", 1.0f, "Thicken Solo On" },
        { "flavour_reverb_tail", 9.0f, "5.0s" },
        { "control_drive_type", 2.0f, "Mode3" },
        { "power", 0.0f, "Off" },
        { "safety_limiter", 0.0f, "Off" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        // The text is asked for at a given position without setting the parameter, so the cases
        // cannot affect each other.
        EXPECT_EQ (p.getText (normalised (c.id, c.plainValue), 100), c.text) << c.id << " at " << c.plainValue;
    }

    // Pins the skew of the release range: 100 ms lies in the middle of the control's travel.
    EXPECT_FLOAT_EQ (normalised ("control_release", 100.0f), 0.5f);
}

TEST_F (HostedPlugin, EveryShownTextReadsBackToTheValueItShows)
{
    for (const auto& expected : expectedParameters)
    {
        auto& p = parameter (expected.id);

        for (auto position : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
        {
            const auto text = p.getText (position, 100);
            const auto readBack = p.getValueForText (text);
            SCOPED_TRACE (std::string (expected.id) + " at " + std::to_string (position) + ": " + text.toStdString());

            // The text must survive the way back exactly, while the value only has to be as close
            // as the text can tell. Release at 0.5 shows "100ms", so what is read back may be up
            // to 0.5 ms away.
            EXPECT_EQ (p.getText (readBack, 100), text);
            EXPECT_NEAR (plain (expected.id, readBack), plain (expected.id, position), displayRounding (text));
        }
    }
}

TEST_F (HostedPlugin, ReadsTypedTexts)
{
    // Numbers out of range end at the nearest limit: 5 becomes 20 Hz, 99 becomes 24 dB and -20
    // becomes 0 %. Text without a number reads as 0. For the drive type "2" is the index, but for
    // the reverb tail a number means seconds, so "2.5s" gives index 4 and "7" the last one, 9.
    const struct { const char* id; const char* typed; float plainValue; float tolerance; } cases[] {
        { "control_locut", "500", 500.0f, 0.01f },
        { "control_locut", "2kHz", 2000.0f, 0.1f },
        { "control_locut", "2 khz", 2000.0f, 0.1f },
        { "control_hicut", "20.0kHz", 20000.0f, 0.01f },
        { "control_hicut", "5", 20.0f, 0.001f },
        { "thicken_solo", "Thicken Solo On", 1.0f, 0.0f },
        { "thicken_solo", "Thicken Solo Off", 0.0f, 0.0f },
        { "thicken_solo", "on", 1.0f, 0.0f },
        { "thicken_solo", "y", 1.0f, 0.0f },
        { "thicken_solo", "1", 1.0f, 0.0f },
        { "thicken_solo", "true", 1.0f, 0.0f },
        { "thicken_solo", "0", 0.0f, 0.0f },
        { "thicken_solo", "false", 0.0f, 0.0f },
        { "safety_limiter", "off", 0.0f, 0.0f },
        { "host_bypass", "Y", 1.0f, 0.0f },
        { "control_drive_type", "mode3", 2.0f, 0.0f },
        { "control_drive_type", "2", 2.0f, 0.0f },
        { "flavour_delay_repeats_type", "MODE1", 0.0f, 0.0f },
        { "flavour_reverb_tail", "2.5s", 4.0f, 0.0f },
        { "flavour_reverb_tail", "0.5", 0.0f, 0.0f },
        { "flavour_reverb_tail", "7", 9.0f, 0.0f },
        { "power", "Off", 0.0f, 0.0f },
        { "input_gain", "-6.5 dB", -6.5f, 0.001f },
        { "input_gain", "loud", 0.0f, 0.001f },
        { "input_gain", "99", 24.0f, 0.001f },
        { "mix", "-20", 0.0f, 0.001f },
        { "control_release", "100ms", 100.0f, 0.001f },
    };

    // The comparison is made in plain units. Switches and choices have a tolerance of 0, as they
    // must land exactly on their step.
    for (const auto& c : cases)
        EXPECT_NEAR (plain (c.id, parameter (c.id).getValueForText (c.typed)), c.plainValue, c.tolerance)
            << c.id << " <- '" << c.typed << "'";
}

TEST_F (HostedPlugin, AcceptsMonoStereoAndMonoToStereoOnly)
{
    using Set = juce::AudioChannelSet;

    // Mono may be widened to stereo, but stereo is never folded down to mono, and layouts with
    // more than two channels are refused even when both sides match.
    const struct { Set in, out; bool accepted; } cases[] {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::discreteChannels (6), Set::discreteChannels (6), false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // A VST3 host may deactivate any bus whatever the plug-in prefers; the plug-in must
    // then run without output rather than fail.
    juce::AudioProcessor::BusesLayout noOutput;
    noOutput.inputBuses.add (Set::stereo());
    noOutput.outputBuses.add (Set::disabled());

    // Whether the layout is accepted is left open; only if it is do the blocks run. There is
    // nothing to compare without an output, so getting through the four blocks is the check.
    if (plugin->setBusesLayout (noOutput))
    {
        plugin->prepareToPlay (48000.0, 64);
        auto buffer = noise (2, 64);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
            plugin->processBlock (buffer, midi);

        plugin->releaseResources();
    }
}

TEST_F (HostedPlugin, HasOneProgramNamedDefaultThatStaysPut)
{
    // The VST3 interfaces are not part of JUCE's general plug-in class; the visitor is how the
    // instance hands out its component. The pointer stays null if the instance is not a VST3.
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = client.getIComponentPtr();
        }

        Steinberg::FUnknown* component = nullptr;
    } finder;

    plugin->getExtensions (finder);
    auto* component = finder.component;
    ASSERT_NE (component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    // A successful queryInterface adds a reference that belongs to the caller, which is why the
    // interface is released once the program names are read.
    ASSERT_EQ (component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)),
               Steinberg::kResultOk);

    ASSERT_EQ (units->getProgramListCount(), 1);
    Steinberg::Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultOk);
    EXPECT_EQ (list.programCount, 1);

    Steinberg::Vst::String128 name {};
    ASSERT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultOk);
    // VST3 names are UTF-16 in a fixed array, so the array is read through JUCE's UTF-16 pointer
    // type before it is compared.
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name))), "Default");
    // Index 1 is the first one past the single program, and asking for it must be refused.
    EXPECT_NE (units->getProgramName (list.id, 1, name), Steinberg::kResultOk);
    units->release();

    // Selecting program 3, which does not exist, and renaming program 0 must both have no effect.
    plugin->setCurrentProgram (3);
    plugin->changeProgramName (0, "Renamed");
    EXPECT_EQ (plugin->getCurrentProgram(), 0);

    // The same calls go straight to our own class, so its answers are checked without a host in
    // between.
    reference.setCurrentProgram (3);
    reference.changeProgramName (0, "Renamed");
    EXPECT_EQ (reference.getNumPrograms(), 1);
    EXPECT_EQ (reference.getCurrentProgram(), 0);
    EXPECT_EQ (reference.getProgramName (0), "Default");
}

TEST_F (HostedPlugin, WithEverythingOffPassesAudioThroughBitForBit)
{
    // Each entry is an id and a text, split at the equals sign. The main power stays on and the
    // gains stay at 0 dB, so the audio still takes the plug-in's normal way through.
    for (const auto* setting : { "control_power=Off", "thicken_power=Off", "flavour_power=Off", "safety_limiter=Off" })
    {
        const auto pair = juce::StringArray::fromTokens (setting, "=", "");
        setParameterFromText (*plugin, pair[0], pair[1]);
    }

    const struct { int in, out; } layouts[] { { 1, 1 }, { 2, 2 }, { 1, 2 } };
    // The sizes include a single sample and an odd 511, which does not divide the 12000 samples:
    // 23 blocks make 11753 and leave 247 over.
    const BlockPlan plans[] { BlockPlan::fixed (1), BlockPlan::fixed (64), BlockPlan::fixed (511), BlockPlan::random() };
    // 35 ms at 48 kHz is 1680 samples, while 4800 are 100 ms. Only the remaining 7200 samples of
    // each channel are compared.
    const auto afterFades = 4800; // the modules' 35 ms fades to dry, with room to spare

    for (const auto& layout : layouts)
    {
        const auto input = noise (layout.in, 12000);

        for (const auto& plan : plans)
        {
            SCOPED_TRACE (juce::String (layout.in) + " -> " + juce::String (layout.out) + ", blocks " + plan.describe());
            const auto output = render (*plugin, input, layout.out, 48000.0, plan);

            ASSERT_EQ (output.getNumChannels(), layout.out);
            ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

            // The bytes are compared, so even a change in the last bit fails. For mono to stereo,
            // jmin gives input channel 0 to both outputs, so each side must be an exact copy.
            for (int c = 0; c < layout.out; ++c)
                EXPECT_EQ (std::memcmp (output.getReadPointer (c) + afterFades,
                                        input.getReadPointer (juce::jmin (c, layout.in - 1)) + afterFades,
                                        sizeof (float) * static_cast<size_t> (input.getNumSamples() - afterFades)), 0)
                    << "channel " << c;
        }
    }
}

TEST_F (HostedPlugin, KeepsAutomatedValuesThroughItsStateAndIgnoresBrokenState)
{
    // Each row gives the text typed and the text expected afterwards. None of the values is the
    // default, so an instance that ignored its state would be noticed.
    const struct { const char* id; const char* typed; const char* shown; } settings[] {
        { "control_drive", "80", "80%" },
        { "control_hicut", "1.5kHz", "1.5kHz" },
        { "thicken_solo", "on", "Thicken Solo On" },
        { "flavour_reverb_tail", "4.0s", "4.0s" },
        { "power", "Off", "Off" },
    };

    for (const auto& s : settings)
    {
        auto& p = parameter (s.id);
        // The change is wrapped in a gesture, as a host does it when a user moves a control.
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.getValueForText (s.typed));
        p.endChangeGesture();
    }

    // Two blocks of 128 samples pass the changed values on to the plug-in before its state is
    // taken.
    render (*plugin, noise (2, 256), 2, 48000.0, BlockPlan::fixed (128));

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    juce::String error;
    auto restored = loadPlugin (TestPaths::builtBundle(), error);
    ASSERT_NE (restored, nullptr) << error;
    restored->setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    for (const auto& s : settings)
        EXPECT_EQ (findParameter (*restored, s.id)->getCurrentValueAsText(), s.shown) << s.id;

    // Broken chunks handed to the plug-in itself, inside an otherwise valid host state.
    const auto ownChunk = componentChunkOf (state);
    // Half of the chunk and its first five bytes are used below, so the chunk has to be long
    // enough for both to be real cuts.
    ASSERT_GT (ownChunk.getSize(), 16u);

    // One chunk is cut in half, one ends after five bytes, and one is plain text whose 28
    // characters are counted without the closing zero.
    const std::vector<juce::MemoryBlock> brokenChunks {
        juce::MemoryBlock (ownChunk.getData(), ownChunk.getSize() / 2),
        juce::MemoryBlock (ownChunk.getData(), 5),
        juce::MemoryBlock ("definitely not a saved state", 28),
    };

    for (const auto& chunk : brokenChunks)
    {
        const auto broken = withComponentChunk (state, chunk);
        // The chunks go one after another into the instance that was already restored. Each must
        // leave the earlier values as they are, neither changing them nor setting them back to
        // defaults.
        restored->setStateInformation (broken.getData(), static_cast<int> (broken.getSize()));

        for (const auto& s : settings)
            EXPECT_EQ (findParameter (*restored, s.id)->getCurrentValueAsText(), s.shown) << s.id << ", chunk of " << chunk.getSize();
    }
}
} // namespace hosted_plugin_tests
