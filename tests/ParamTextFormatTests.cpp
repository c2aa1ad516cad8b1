/*
 * Checks both directions between parameter values and their texts: formatters make the text shown
 * for a value, and readers turn shown or typed text back into a number, a switch state or a list
 * index. The cases share no state, so their order does not matter. The readers are given malformed
 * and oversized input too, and must still return a definite value.
 */
#include <ParamTextFormats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace param_text_format_tests
{
TEST (ParamTextFormats, ShowValuesAsTheProductWritesThem)
{
    const auto signedDb = ParamTextFormats::signedWithUnit ("dB");
    const auto percent = ParamTextFormats::roundedWithUnit ("%");

    // Halves round away from zero in the whole-number formatter (-0.5 gives -1) but to even in the
    // frequency one (440.5 gives 440, 441.5 gives 442). A value one float step below 1000 already
    // reads in kHz, while 999.7 does not.
    const struct { juce::String shown, expected; } cases[] {
        { signedDb (3.0f, 0), "+3.0dB" },
        { signedDb (0.0f, 0), "0.0dB" },
        { signedDb (-12.5f, 0), "-12.5dB" },
        { percent (49.5f, 0), "50%" },
        { percent (-35.0f, 0), "-35%" },
        { percent (-0.5f, 0), "-1%" },
        { ParamTextFormats::roundedWithUnit ("ms") (30.0f, 0), "30ms" },
        { ParamTextFormats::frequency (20.0f, 0), "20Hz" },
        { ParamTextFormats::frequency (440.5f, 0), "440Hz" },
        { ParamTextFormats::frequency (441.5f, 0), "442Hz" },
        { ParamTextFormats::frequency (999.7f, 0), "1000Hz" },
        { ParamTextFormats::frequency (1000.0f, 0), "1.0kHz" },
        { ParamTextFormats::frequency (std::nextafter (1000.0f, 0.0f), 0), "1.0kHz" },
        { ParamTextFormats::frequency (19999.998f, 0), "20.0kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.shown, c.expected);
}

TEST (ParamTextFormats, ReadBackTextsAndTypedForms)
{
    using zavida::ParamData;

    // The kHz unit multiplies the number by 1000 in either letter case, while dB and ms leave it
    // as it is.
    EXPECT_FLOAT_EQ (ParamData::readNumber ("20.0kHz"), 20000.0f);
    EXPECT_FLOAT_EQ (ParamData::readNumber ("2 KHZ"), 2000.0f);
    EXPECT_FLOAT_EQ (ParamData::readNumber ("500"), 500.0f);
    EXPECT_FLOAT_EQ (ParamData::readNumber ("+3.0dB"), 3.0f);
    EXPECT_FLOAT_EQ (ParamData::readNumber ("30ms"), 30.0f);

    // found by fuzzing: exponents of ten or more digits, which the framework's reader would
    // add up past an int, read as infinity or zero, and the text after them stays the unit
    EXPECT_FLOAT_EQ (ParamData::readNumber ("2e0000000000000001"), 20.0f);
    EXPECT_FLOAT_EQ (ParamData::readNumber ("1e-99999999999dB"), 0.0f);
    EXPECT_TRUE (std::isinf (ParamData::readNumber ("1e8888888888")));
    EXPECT_TRUE (std::isinf (ParamData::readNumber ("1e8888888888 kHz")));
    EXPECT_EQ (ParamData::readNumber ("NAN"), 0.0f); // found by fuzzing: no NaN reaches a host
    EXPECT_FLOAT_EQ (ParamData::readNumber ("loud"), 0.0f);

    for (auto* on : { "On", "y", "YES", "true", "1", " on " })
        EXPECT_TRUE (ParamData::readSwitch (on)) << on;

    // Text that matches no known word, even an empty one, counts as off.
    for (auto* off : { "Off", "n", "no", "false", "0", "", "maybe" })
        EXPECT_FALSE (ParamData::readSwitch (off)) << off;

    const auto solo = ParamTextFormats::namedSwitchReader ("Thicken Solo On", "Thicken Solo Off");
    EXPECT_TRUE (solo ("Thicken Solo On"));
    EXPECT_FALSE (solo ("Thicken Solo Off"));
    EXPECT_TRUE (solo ("on"));

    // Tails step by half a second from 0.5 s, so the index is seconds / 0.5 - 1: 2.5 gives 4. A
    // negative time gives 0, and 7 gives 13.
    const struct { const char* text; int index; } tails[] {
        { "2.5s", 4 }, { "0.5", 0 }, { "0.5s", 0 }, { "1.0s", 1 }, { "5.0s", 9 }, { "7", 13 }, { "x", 0 },
        // found by fuzzing: numbers no int holds, read without undefined behaviour
        { "1e30s", std::numeric_limits<int>::max() }, { "-1e30s", 0 }, { "nan", 0 },
        { "5e9999999999s", std::numeric_limits<int>::max() },
    };

    for (const auto& t : tails)
        EXPECT_EQ (ParamTextFormats::reverbTailIndex (t.text), t.index) << t.text;
}
} // namespace param_text_format_tests
