// Session state and presets through the built VST3 bundle, as a host sees them: the
// state blob of one instance restored into another, a preset file the plug-in wrote,
// and state blobs whose VST3 trailer is damaged.
#include "TemporaryHome.h"
#include "TestPaths.h"
#include "HostedTestSupport.h"

#include <HostState.h>
#include <ParameterIds.h>
#include <PluginLoader.h>
#include <PluginProcessor.h>

#include <gtest/gtest.h>

namespace hosted_state_tests
{
using namespace dazeduv::host;
using namespace hostedtest;

namespace
{
    // Reads the normalised values in the plug-in's own parameter order, so two lists compare
    // position by position only when both instances come from the same plug-in.
    std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;

        for (auto* parameter : plugin.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }

    void setText (juce::AudioPluginInstance& plugin, const char* id, const char* text)
    {
        setParameterFromText (plugin, id, text);
    }
}

TEST (HostedState, ANewInstanceGetsEveryValueTheLfoDataAndThePresetBack)
{
    auto first = load();
    ASSERT_NE (first, nullptr);

    // LFO records and a preset reach an instance only through state, so they go in that way
    auto hostState = hostStateOf (*first);
    Chunk chunk (componentChunkOf (hostState));
    ASSERT_TRUE (chunk.metadata.hasType ("preset_data_tree"));
    ASSERT_TRUE (chunk.state.hasType ("Dazeduv_state"));
    EXPECT_EQ (chunk.metadata["preset_name"].toString(), "Default Preset");

    // The metadata starts as a fresh preset's and then differs from the "Default Preset" checked
    // above, so an instance that kept its own metadata would fail the comparison at the end.
    chunk.metadata = zavida::Preset().serialize();
    chunk.metadata.setProperty ("preset_name", "Session Sound", nullptr);
    chunk.metadata.setProperty ("preset_cat", "Mixes", nullptr);
    chunk.metadata.setProperty ("preset_tags", juce::var (juce::Array<juce::var> { "wide" }), nullptr);
    chunk.metadata.setProperty ("preset_creator", "engineer", nullptr);
    // A ValueTree is a handle to shared data: setting properties through this one changes
    // chunk.state itself, and nothing has to be written back before the chunk is packed again.
    auto lfo = chunk.state.getChildWithName ("lfo_data_tree");
    lfo.getChildWithProperty ("lfo_data_param", "flavour_tilt").setProperty ("lfo_data_index", 5, nullptr).setProperty ("lfo_data_depth", 0.75, nullptr);
    // This restore has to come before the texts below. The blob was saved before any of them was
    // set, so restoring it later would put the old values back over them.
    restore (*first, withComponentChunk (hostState, chunk.withoutTrailer()));

    setText (*first, "control_drive", "80");
    setText (*first, "control_hicut", "1.5kHz");
    setText (*first, "thicken_solo", "on");
    setText (*first, "flavour_reverb_tail", "4.0s");
    setText (*first, "power", "Off");
    setText (*first, "mix", "30");

    const auto saved = hostStateOf (*first);
    auto second = load();
    ASSERT_NE (second, nullptr);
    restore (*second, saved);

    EXPECT_EQ (valuesOf (*second), valuesOf (*first));

    const Chunk back (componentChunkOf (hostStateOf (*second)));
    // Compares the whole tree, properties and children, after it has passed through two instances:
    // injected into the first, saved by it, restored into the second and saved again.
    EXPECT_TRUE (back.metadata.isEquivalentTo (chunk.metadata));
    const auto tilt = back.state.getChildWithName ("lfo_data_tree").getChildWithProperty ("lfo_data_param", "flavour_tilt");
    EXPECT_EQ (static_cast<int> (tilt["lfo_data_index"]), 5);
    // 0.75 is exact in binary, so it would come back unchanged even if the depth were held as a
    // float on the way.
    EXPECT_DOUBLE_EQ (static_cast<double> (tilt["lfo_data_depth"]), 0.75);
    EXPECT_TRUE (back.state.getChildWithName ("Curr_Preset").isValid());
}

TEST (HostedState, KeepsAChildItDoesNotKnowFromAnEarlierSession)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto hostState = hostStateOf (*plugin);

    Chunk chunk (componentChunkOf (hostState));
    // The added child has to survive a restore and a save in another instance; only the component
    // chunk is replaced, while the host's blob around it stays as it was.
    chunk.state.appendChild (juce::ValueTree ("Automation_Lanes", { { "lane", 3 } }), nullptr);

    auto other = load();
    restore (*other, withComponentChunk (hostState, chunk.withoutTrailer()));

    const Chunk back (componentChunkOf (hostStateOf (*other)));
    EXPECT_EQ (static_cast<int> (back.state.getChildWithName ("Automation_Lanes")["lane"]), 3);
}

TEST (HostedState, APresetFileThePluginWroteLoadsIntoAnotherInstance)
{
    // Both outlive the block below, so the writing processor is already gone when the hosted
    // instance loads, and only the file can carry the values across.
    juce::File file;
    std::vector<std::pair<juce::String, float>> expected;

    {
        zavida::ZavidaAudioProcessor writer;
        auto& parameters = writer.getParameterManager();
        parameters.setValue ("control_drive", 64.0f);
        parameters.setValue ("flavour_delay_blend", 12.0f);
        parameters.setValue ("output_gain", -6.0f);
        writer.savePreset ("Hosted Crunch");
        file = writer.getPresetUserDirectory().getChildFile ("Hosted Crunch.zere");

        // The values are kept normalised, the form a hosted parameter reports, although setValue
        // above took plain units such as 64 or -6. The last id was not set here, so an untouched
        // parameter is compared too.
        for (const auto* id : { "control_drive", "flavour_delay_blend", "output_gain", "thicken_width" })
            expected.emplace_back (id, parameters.getParam (id)->getValue());
    }

    ASSERT_TRUE (file.existsAsFile());

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (restorePresetFile (*plugin, file), "Hosted Crunch (User)");

    for (const auto& [id, normalised] : expected)
        EXPECT_FLOAT_EQ (findParameter (*plugin, id)->getValue(), normalised) << id;

    EXPECT_EQ (Chunk (componentChunkOf (hostStateOf (*plugin))).metadata["preset_name"].toString(), "Hosted Crunch");
}

TEST (HostedState, ADamagedVst3TrailerIsIgnoredInsteadOfCrashingTheHost)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    setText (*plugin, "control_drive", "20");
    const auto hostState = hostStateOf (*plugin);
    const auto chunk = componentChunkOf (hostState);

    // the wrapper's trailer: eight zero bytes, the private data's size, "JUCEPrivateData"
    ASSERT_GE (chunk.getSize(), 31u);
    ASSERT_EQ (std::memcmp (static_cast<const char*> (chunk.getData()) + chunk.getSize() - 15, "JUCEPrivateData", 15), 0);
    // The size field is followed by its own 8 bytes and the 15 of the name, hence 23 from the end:
    // in a chunk of 1000 bytes it fills bytes 977 to 984.
    const auto sizeAt = chunk.getSize() - 23;

    auto other = load();
    // Deliberately not the 20 in the saved blob: a damaged copy that was applied after all would
    // move this value and show up against the list taken next.
    setText (*other, "control_drive", "90");
    const auto before = valuesOf (*other);

    std::vector<juce::MemoryBlock> damaged;

    // every single bit and every whole byte of the size field; a flipped fourth byte
    // made the unchecked wrapper hand on 16 MB that were not there
    for (size_t at = sizeAt; at < sizeAt + 8; ++at)
        for (const int mask : { 1, 2, 4, 8, 16, 32, 64, 128, 255 })
        {
            auto copy = chunk;
            // An exclusive or with a nonzero mask always changes the byte, and 255 inverts it
            // whole. The field is little-endian, so flipping the lowest bit of its fourth byte
            // shifts the size by 2^24, or 16,777,216 bytes.
            copy[at] = static_cast<char> (copy[at] ^ mask);
            damaged.push_back (copy);
        }

    for (juce::uint64 size : { juce::uint64 { 1 }, juce::uint64 { 8 }, static_cast<juce::uint64> (chunk.getSize() - 31),
                               static_cast<juce::uint64> (chunk.getSize() - 30), static_cast<juce::uint64> (chunk.getSize()),
                               juce::uint64 { 0x7fffffff }, juce::uint64 { 0xffffffffffffffff } })
    {
        // For a chunk of 1000 bytes the sizes taken from its length are 969, 970 and 1000; 969 is
        // what remains beside the 31 bytes of zeros, size and name.
        auto copy = chunk;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (size);
        // Copied as bytes, because the field's offset depends on the chunk's length and need not
        // be aligned for a 64-bit write.
        std::memcpy (static_cast<char*> (copy.getData()) + sizeAt, &littleEndian, sizeof (littleEndian));
        damaged.push_back (copy);
    }

    // a chunk that is nothing but a trailer with a large size
    juce::MemoryBlock bare (23);
    // With the name appended the block is 38 bytes long, so its size field is bytes 15 to 22, all
    // ones, with just 15 bytes in front of it.
    bare.fillWith (0xff);
    bare.append ("JUCEPrivateData", 15);
    damaged.push_back (bare);

    // One instance takes all the copies in turn, so a change made by one would still be there at
    // the next; the assertion stops at the first that alters a value.
    for (const auto& copy : damaged)
    {
        restore (*other, withComponentChunk (hostState, copy));
        ASSERT_EQ (valuesOf (*other), before);
    }

    // The intact blob must still work: without this, values that never moved could also mean that
    // restoring had no effect on this instance at all.
    restore (*other, hostState);
    EXPECT_EQ (findParameter (*other, "control_drive")->getCurrentValueAsText(), "20%");
}
} // namespace hosted_state_tests
