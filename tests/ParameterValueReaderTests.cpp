// What --set takes, through both bundles: every text a parameter shows reads back to
// its value, and what a user might type is taken or refused with the forms it accepts.
#include "TemporaryHome.h"
#include "TestPaths.h"

#include <HostError.h>
#include <ParameterIds.h>
#include <ParameterValueReader.h>
#include <PluginLoader.h>

#include <gtest/gtest.h>

namespace parameter_value_reader_tests
{
using namespace dazeduv::host;

namespace
{
    using Format = TestPaths::BundleFormat;
    const auto& formats = TestPaths::builtBundles;

    // Each test runs once per bundle format and loads its own plug-in instance, so values set in
    // one test do not reach another.
    class ParameterValues : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override
        {
            juce::String error;
            plugin = loadPlugin (GetParam().bundle(), error);
            // A fatal failure in SetUp keeps the test body from running, which would otherwise use
            // a null plug-in.
            ASSERT_NE (plugin, nullptr) << error;
        }

        bool isLv2() const { return juce::String (GetParam().name) == "LV2"; }

        /** What the parameter shows after the assignment, or the refusal's message. */
        juce::String assign (const char* id, const char* text)
        {
            auto* parameter = findParameter (*plugin, id);
            // Remembered so that a refused assignment can be shown to have left the value alone.
            // For an unknown id there is no parameter, and the placeholder 0 is never compared.
            const auto before = parameter != nullptr ? parameter->getValue() : 0.0f;

            try
            {
                // Returns the text the parameter shows afterwards, not the text typed: 80 comes
                // back as 80% where units are shown.
                return assignParameter (*plugin, id, text).getCurrentValueAsText();
            }
            catch (const HostError& error)
            {
                if (parameter != nullptr)
                {
                    EXPECT_EQ (parameter->getValue(), before) << id << "=" << text << " changed the value it refused";
                }

                return "refused: " + juce::String (error.what());
            }
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };
}

// The position read back need not equal the one that produced the text, since rounding for display
// lets several positions share a text. What must hold is that the value read shows the same text
// again.
TEST_P (ParameterValues, EveryTextAParameterShowsReadsBackToTheValueShowingIt)
{
    const auto ids = parameterTextIds (*plugin);

    for (auto* parameter : plugin->getParameters())
    {
        const ParameterValueReader reader (*parameter);
        std::vector<float> positions { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f, parameter->getDefaultValue() };

        for (const auto position : positions)
        {
            // The length limit is far above what the texts need, so that no shortened text is fed
            // to the reader.
            const auto shown = parameter->getText (position, 1024);
            const auto reading = reader.read (shown);
            const auto where = ids[parameter->getParameterIndex()] + " at " + juce::String (position) + " shows \"" + shown + "\"";

            // Fatal on a refusal, because the next line dereferences the optional.
            ASSERT_TRUE (reading.normalised.has_value()) << where << ", refused; takes " << reader.describeAccepted();
            EXPECT_EQ (parameter->getText (*reading.normalised, 1024), shown) << where;
        }
    }
}

TEST_P (ParameterValues, TakesWhatTheParameterShowsAndRefusesTheRestNamingWhatItTakes)
{
    // One input with the complete expected outcome for each bundle, either the text shown or the
    // whole refusal message.
    struct Case
    {
        const char* id;
        const char* text;
        const char* vst3;
        const char* lv2; // LV2 texts carry no units, so neither do the values it takes
    };

    // Refusals come in two kinds: abc cannot be read at all, while 150 is read and then found
    // outside 0 to 100. With units, 25kHz is read as 25000 and is out of range; without them the
    // same text is not a value. Choices go by name in any letter case and not by index, so mode3
    // is taken and 2 is refused.
    const Case cases[] {
        { "control_drive", "80", "80%", "80" },
        { "control_drive", "80 %", "80%", "refused: --set control_drive=80 %: \"80 %\" is not a value of Control Drive; it takes a number from 0 to 100" },
        { "control_drive", "abc", "refused: --set control_drive=abc: \"abc\" is not a value of Control Drive; it takes a number from 0 to 100 (%)",
                                  "refused: --set control_drive=abc: \"abc\" is not a value of Control Drive; it takes a number from 0 to 100" },
        { "control_drive", "150", "refused: --set control_drive=150: \"150\" is outside the range of Control Drive; it takes a number from 0 to 100 (%)",
                                  "refused: --set control_drive=150: \"150\" is outside the range of Control Drive; it takes a number from 0 to 100" },
        { "input_gain", "-24.0dB", "-24.0dB", "refused: --set input_gain=-24.0dB: \"-24.0dB\" is not a value of Input Gain; it takes a number from -24 to 24" },
        { "input_gain", "+6", "+6.0dB", "6" },
        { "control_hicut", "1.5k", "1.5kHz", "refused: --set control_hicut=1.5k: \"1.5k\" is not a value of Control HiCut; it takes a number from 20 to 20000" },
        { "control_hicut", "1500 hz", "1.5kHz", "refused: --set control_hicut=1500 hz: \"1500 hz\" is not a value of Control HiCut; it takes a number from 20 to 20000" },
        { "control_hicut", "25kHz", "refused: --set control_hicut=25kHz: \"25kHz\" is outside the range of Control HiCut; it takes a number from 20 to 20000 (Hz)",
                                    "refused: --set control_hicut=25kHz: \"25kHz\" is not a value of Control HiCut; it takes a number from 20 to 20000" },
        { "control_drive_type", "mode3", "Mode3", "Mode3" },
        { "control_drive_type", "2", "refused: --set control_drive_type=2: \"2\" is not a value of Control Drive Type; it takes one of Mode1, Mode2, Mode3",
                                     "refused: --set control_drive_type=2: \"2\" is not a value of Control Drive Type; it takes one of Mode1, Mode2, Mode3" },
        { "flavour_reverb_tail", "4", "4.0s", "4.0s" },
        { "power", "0", "Off", "Off" },
        { "thicken_solo", "on", "Thicken Solo On", "Thicken Solo On" },
        { "thicken_solo", "maybe", "refused: --set thicken_solo=maybe: \"maybe\" is not a value of Thicken Solo; it takes Thicken Solo Off or Thicken Solo On (or Off/On, 0/1)",
                                   "refused: --set thicken_solo=maybe: \"maybe\" is not a value of Thicken Solo; it takes Thicken Solo Off or Thicken Solo On (or Off/On, 0/1)" },
    };

    // The rows share one plug-in instance, so each starts from the value the previous one left. A
    // refusal is compared with that value, not with the default.
    for (const auto& c : cases)
        EXPECT_EQ (assign (c.id, c.text), isLv2() ? c.lv2 : c.vst3) << c.id << "=" << c.text;

    // numbers a plug-in's reader might take some way of its own
    for (const auto* text : { "nan", "inf", "-inf", "1e2", "0x10", "80x", "8.0.0", "--5", "+", "." })
        EXPECT_TRUE (assign ("control_drive", text).startsWith ("refused: ")) << text;

    // An id that matches no parameter is refused before any value is read, with a message of its
    // own.
    EXPECT_EQ (assign ("nonsense", "1"), "refused: unknown parameter id 'nonsense'");
}

// The generator names each run after its bundle. The test framework requires such names to be
// non-empty, unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (BothBundles, ParameterValues, ::testing::ValuesIn (formats),
                          [] (const ::testing::TestParamInfo<Format>& format) { return std::string (format.param.name); });
} // namespace parameter_value_reader_tests
