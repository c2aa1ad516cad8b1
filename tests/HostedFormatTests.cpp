// The same plug-in through both of its bundles, the VST3 and the LV2, each loaded by
// JUCE's hosting of that format: what a user reaches in one kind of host must agree
// with the other. Our own classes appear only as the reference for plain values.
#include "HostedTestSupport.h"
#include "TemporaryHome.h"
#include "TestPaths.h"

#include "gui/EditorTestSupport.h"

#include <BlockPlan.h>
#include <EditorWindow.h>
#include <ParameterIds.h>
#include <Renderer.h>

#include <gtest/gtest.h>

namespace hosted_format_tests
{
using namespace dazeduv::host;

namespace
{
    using Format = TestPaths::BundleFormat;
    // The order counts: the tests that need a partner take entry 1 for a format that is not LV2
    // and entry 0 for LV2.
    const auto& formats = TestPaths::builtBundles;

    // A failed load is recorded with the format's name and the loader's message, but null is still
    // returned, as a fatal assertion cannot be used in a function with a result. Callers check the
    // pointer themselves.
    std::unique_ptr<juce::AudioPluginInstance> loadFormat (const Format& format)
    {
        juce::String error;
        auto plugin = loadPlugin (format.bundle(), error);
        EXPECT_NE (plugin, nullptr) << format.name << ": " << error;
        return plugin;
    }

    // The fixed seed gives the same samples on every call, so two instances rendered one after the
    // other hear the same input. Values lie within a quarter of full scale: a random 0.75 becomes
    // (1.5 - 1) × 0.25 = 0.125.
    juce::AudioBuffer<float> noise (int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        juce::Random random (7);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

        return buffer;
    }

    // Renders 48000 samples at 48 kHz, one second of stereo. Tests that compare two instances
    // either pass both the same plan or leave both at the default.
    juce::AudioBuffer<float> renderNoise (juce::AudioPluginInstance& plugin, BlockPlan blocks = BlockPlan::fixed (512))
    {
        return render (plugin, noise (48000), 2, 48000.0, blocks);
    }

    // A difference in shape is recorded as a failure first; the loops then stay within the smaller
    // buffer so that nothing is read past its end.
    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        EXPECT_EQ (a.getNumChannels(), b.getNumChannels());
        EXPECT_EQ (a.getNumSamples(), b.getNumSamples());
        float largest = 0.0f;

        for (int c = 0; c < juce::jmin (a.getNumChannels(), b.getNumChannels()); ++c)
            for (int i = 0; i < juce::jmin (a.getNumSamples(), b.getNumSamples()); ++i)
                largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

        return largest;
    }

    // Picks out the parameters with a fixed set of values, whose labels can be compared one by
    // one. The others are compared by their range.
    bool isChoice (const juce::RangedAudioParameter& parameter)
    {
        return parameter.isBoolean() || dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr;
    }

    // The cast to a reference throws if the parameter carries no id, so this is for our own
    // declared parameters and not for those of a hosted instance.
    juce::String idOf (const juce::AudioProcessorParameter& parameter)
    {
        return dynamic_cast<const juce::AudioProcessorParameterWithID&> (parameter).getParameterID();
    }

    /** Settings in plain units that both formats read: numbers, or a choice's index. */
    struct Settings
    {
        // The description appears in failure messages only. A parameter not listed in the values
        // keeps its default, which is why the first row can be empty.
        const char* description;
        std::vector<std::pair<const char*, float>> values;
    };

    // Tests also pick rows by position, 1 for the hard drive and 3 for the cuts and gains, so a
    // new row belongs at the end. A choice is given as an index from 0, so type 2 is the third.
    const Settings settingsTable[] {
        { "the defaults", {} },
        { "drive 100 % of the third type, no Thicken", { { "control_drive", 100.0f }, { "control_drive_type", 2.0f }, { "thicken_power", 0.0f } } },
        { "a long tail, full delay blend, wide", { { "flavour_reverb_tail", 6.0f }, { "flavour_delay_blend", 100.0f }, { "thicken_width", 200.0f } } },
        { "cuts, chop and gains", { { "control_locut", 400.0f }, { "control_hicut", 3000.0f }, { "control_chop", 100.0f }, { "input_gain", 6.0f }, { "output_gain", -9.5f } } },
        { "bypassed by the host", { { "host_bypass", 1.0f } } },
    };

    /** Sets a parameter to a plain value the way each host does: from the reference's
        range for VST3, whose host sees only normalised values; as the port's own value
        for LV2. */
    void setPlain (juce::AudioPluginInstance& plugin, const juce::RangedAudioParameter& reference, float value)
    {
        auto* hosted = findParameter (plugin, idOf (reference));
        // This assertion leaves only this function. The caller goes on with its next setting, and
        // the test is marked as failed.
        ASSERT_NE (hosted, nullptr) << idOf (reference);

        // A toggled port takes 0 or 1 as it is, so no range is needed. An enumerated port is
        // reached by label: the index is turned into the reference's text, and the hosted
        // parameter looks that text up.
        if (plugin.getPluginDescription().pluginFormatName == "LV2" && hosted->isBoolean())
            hosted->setValue (value);   // a toggled port: 0 or 1
        else if (plugin.getPluginDescription().pluginFormatName == "LV2")
            // an enumerated port reads its labels, any other port a number
            hosted->setValue (hosted->getValueForText (hosted->getAllValueStrings().isEmpty()
                                                           ? juce::String (value)
                                                           : reference.getText (reference.convertTo0to1 (value), 1024)));
        else
            hosted->setValue (reference.convertTo0to1 (value));
    }

    // Runs each test once per built bundle with a newly loaded instance. The reference is asked
    // for ranges, names and texts only; no sound is rendered with it.
    class HostedFormats : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override
        {
            plugin = loadFormat (GetParam());
            // A fatal failure here makes GoogleTest skip the test's body, so the tests can use the
            // instance without checking it again.
            ASSERT_NE (plugin, nullptr);
        }

        const juce::RangedAudioParameter& referenceParameter (const juce::String& id)
        {
            return *reference.getParameterManager().getParam (id);
        }

        void apply (juce::AudioPluginInstance& instance, const Settings& settings)
        {
            for (const auto& [id, value] : settings.values)
                setPlain (instance, referenceParameter (id), value);
        }

        zavida::ZavidaAudioProcessor reference;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
}

TEST_P (HostedFormats, OffersEveryParameterWithItsNameDefaultAndRange)
{
    const auto isLv2 = juce::String (GetParam().name) == "LV2";
    EXPECT_EQ (plugin->getParameters().size(), reference.getParameters().size());

    for (auto* parameter : reference.getParameters())
    {
        const auto& declared = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        const auto id = idOf (declared);
        SCOPED_TRACE (id);
        auto* hosted = findParameter (*plugin, id);
        ASSERT_NE (hosted, nullptr);

        const auto declaredDefault = declared.getDefaultValue();

        // A VST3 host sees normalised values, so its default can be compared directly. For LV2 the
        // checks further down compare the shown text, which holds the plain value.
        if (! isLv2)
        {
            EXPECT_EQ (hosted->getName (1024), declared.getName (1024));
            EXPECT_NEAR (hosted->getDefaultValue(), declaredDefault, 1.0e-6f);
            continue;
        }

        // In LV2 this parameter is checked by its default text alone; its name and range are left
        // out of the comparison.
        if (id == "host_bypass")
        {
            // the port a host enables the plug-in with, shown as its bypass
            EXPECT_EQ (hosted->getText (hosted->getDefaultValue(), 1024), "Off");
            continue;
        }

        EXPECT_EQ (hosted->getName (1024), declared.getName (1024));

        if (isChoice (declared))
        {
            EXPECT_EQ (hosted->getNumSteps(), declared.getNumSteps());
            EXPECT_EQ (hosted->getText (hosted->getDefaultValue(), 1024), declared.getText (declaredDefault, 1024));

            for (int step = 0; step < declared.getNumSteps(); ++step)
            {
                // Steps are spread evenly over 0 to 1, so three choices stand at 0, 0.5 and 1.
                // Each label must lead to a value that shows the same label again.
                const auto text = declared.getText ((float) step / (float) (declared.getNumSteps() - 1), 1024);
                EXPECT_EQ (hosted->getText (hosted->getValueForText (text), 1024), text);
            }
        }
        else
        {
            const auto& range = declared.getNormalisableRange();
            // The tolerance grows with the end of the range: an end of 20000 allows 2, an end of
            // 100 allows 0.01, and an end of 1 or less allows 0.0001.
            const auto tolerance = 1.0e-4f * juce::jmax (1.0f, std::abs (range.end));
            EXPECT_NEAR (hosted->getText (hosted->getDefaultValue(), 1024).getFloatValue(), declared.convertFrom0to1 (declaredDefault), tolerance);
            EXPECT_NEAR (hosted->getText (0.0f, 1024).getFloatValue(), range.start, tolerance);
            EXPECT_NEAR (hosted->getText (1.0f, 1024).getFloatValue(), range.end, tolerance);
        }
    }
}

TEST_P (HostedFormats, RendersWhatTheOtherFormatRendersAtTheSameSettings)
{
    // The check has to come before the partner is chosen, since entry 1 does not exist when only
    // one bundle is built.
    if (std::size (formats) < 2)
        GTEST_SKIP() << "this system builds one format";

    const auto& other = juce::String (GetParam().name) == "LV2" ? formats[0] : formats[1];

    for (const auto& settings : settingsTable)
    {
        SCOPED_TRACE (settings.description);
        // Both instances are loaded anew for every row, so neither settings nor tails of the row
        // before can reach this one.
        auto mine = loadFormat (GetParam());
        auto theirs = loadFormat (other);
        ASSERT_TRUE (mine != nullptr && theirs != nullptr);
        apply (*mine, settings);
        apply (*theirs, settings);

        const auto blocks = BlockPlan::random (1024);
        // The two instances get their values by different routes in setPlain, normalised for one
        // and plain for the other, so a tiny rounding difference is allowed instead of exact
        // equality.
        EXPECT_LE (largestDifference (renderNoise (*mine, blocks), renderNoise (*theirs, blocks)), 1.0e-6f);
    }
}

TEST_P (HostedFormats, ASavedSessionRestoresEveryValueAndTheSameSoundInANewInstance)
{
    apply (*plugin, settingsTable[3]);
    // Adds the first repeats type, index 0, to the row's values; the default is the second, so a
    // restore that left this choice alone would be noticed.
    setPlain (*plugin, referenceParameter ("flavour_delay_repeats_type"), 0.0f);
    // A VST3 plug-in is handed the host's parameter changes along with audio to process, so a
    // block must run before the state is taken.
    renderNoise (*plugin);
    const auto session = hostedtest::hostStateOf (*plugin);

    auto reopened = loadFormat (GetParam());
    ASSERT_NE (reopened, nullptr);
    hostedtest::restore (*reopened, session);

    // every value the host shows, and the plug-in's own state, come back as they were
    for (auto* parameter : plugin->getParameters())
        EXPECT_EQ (reopened->getParameters()[parameter->getParameterIndex()]->getValue(), parameter->getValue())
            << parameter->getName (64);

    // Compares the plug-in's own state as text, which also covers entries that no parameter shows.
    EXPECT_EQ (hostedtest::Chunk (componentChunkOf (hostedtest::hostStateOf (*reopened))).state.toXmlString(),
               hostedtest::Chunk (componentChunkOf (session)).state.toXmlString());

    // a second instance restored from the same session sounds exactly like the first
    auto another = loadFormat (GetParam());
    ASSERT_NE (another, nullptr);
    hostedtest::restore (*another, session);
    // The two restored instances are compared with each other because the first one has already
    // played a second of sound. Both are of one format with one state, so the difference must be
    // exactly 0.
    EXPECT_EQ (largestDifference (renderNoise (*reopened), renderNoise (*another)), 0.0f);
}

TEST_P (HostedFormats, APresetFileLoadsAsThePluginsStateAndSoundsAsInTheOtherFormat)
{
    // a preset the plug-in wrote: the defaults with a hard drive, under a name of its own
    if (std::size (formats) < 2)
        GTEST_SKIP() << "this system builds one format";

    const auto& other = juce::String (GetParam().name) == "LV2" ? formats[0] : formats[1];
    // The writer is an instance of the other format, so the file has to carry the settings from
    // one bundle to the other.
    auto writer = loadFormat (other);
    ASSERT_NE (writer, nullptr);
    apply (*writer, settingsTable[1]);
    renderNoise (*writer);
    hostedtest::Chunk written (componentChunkOf (hostedtest::hostStateOf (*writer)));
    // The preset gets a name the instance under test does not start with, so finding it there
    // later shows that the file's metadata was taken over.
    written.metadata.setProperty ("preset_name", "Hard Drive", nullptr);
    const auto presetFile = TemporaryHome::current().getChildFile ("Hard Drive.zere");
    // The file's whole content is the chunk without its trailer, the same form that hosted
    // sessions are rebuilt from.
    ASSERT_TRUE (presetFile.replaceWithData (written.withoutTrailer().getData(), written.withoutTrailer().getSize()));

    EXPECT_EQ (restorePresetFile (*plugin, presetFile), "Hard Drive (" + written.metadata["preset_cat"].toString() + ")");
    EXPECT_EQ (hostedtest::chunkOf (*plugin).metadata["preset_name"].toString(), "Hard Drive");
    // No tolerance is given here: the instance takes its values from the writer's own chunk, not
    // by a second route through setPlain.
    EXPECT_EQ (largestDifference (renderNoise (*plugin), renderNoise (*writer)), 0.0f);
}

TEST_P (HostedFormats, OpensThePluginsOwnWindow)
{
    SKIP_UNLESS_ON_REFERENCE_DISPLAY();
    EditorWindow window (*plugin, "Dazeduv");
    EXPECT_EQ (window.getEditor().getLocalBounds(), juce::Rectangle<int> (832, 504));

    // the window draws the product's own backdrop, not an empty or generic view; an
    // embedded view (LV2) reaches the screen some time after the window opens, which on a
    // busy machine may be seconds: the test waits for the drawing itself
    const auto differingFromTheCorner = [] (const juce::Image& picture)
    {
        // One pixel near the corner stands for a plain background. An empty view has this colour
        // everywhere and counts 0 differing points.
        const auto first = picture.getPixelAt (10, 10);
        int differing = 0;

        // Every sixteenth pixel is enough: at 832 by 504 that is 52 columns by 32 rows, 1664
        // points, of which more than 100 must differ.
        for (int y = 0; y < picture.getHeight(); y += 16)
            for (int x = 0; x < picture.getWidth(); x += 16)
                differing += picture.getPixelAt (x, y) != first ? 1 : 0;

        return differing;
    };

    juce::Image picture;
    // The result of the wait is not used. The picture lives outside the lambda, so the last
    // capture remains and the checks below judge it, whether the wait succeeded or ran out.
    guitest::pumpUntil ([&] { picture = window.capture(); return picture.isValid() && differingFromTheCorner (picture) > 100; });
    ASSERT_TRUE (picture.isValid());
    EXPECT_GE (picture.getWidth(), 832);
    EXPECT_GT (differingFromTheCorner (picture), 100);
}

// The format's name becomes the suffix of each test's name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (BothBundles, HostedFormats, ::testing::ValuesIn (formats),
                          [] (const ::testing::TestParamInfo<Format>& format) { return std::string (format.param.name); });
} // namespace hosted_format_tests
