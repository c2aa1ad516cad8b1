/*
 * Pins the colours of the stylesheet and of three look-and-feels, and the order in which a widget
 * finds its colour. One table holds the expected value of each identifier for the framework and
 * for the line built on it, and the product is held to the line's values. The last test then
 * follows a lookup from the widget itself through its parents to the look-and-feel's default.
 */
#include "GuiTestSupport.h"

namespace look_and_feel_tests
{
using namespace guitest;

TEST (Stylesheet, NamedColours)
{
    namespace C = Stylesheet::Colours;
    // Values are written as alpha, red, green, blue, so the leading ff makes each of these colours
    // opaque.
    const std::pair<juce::Colour, juce::uint32> table[] {
        { C::ProcessorEditorBackground, 0xff282828 }, { C::EditorBackground, 0xff282828 },
        { C::ControlMain, 0xffcd8d7a }, { C::ControlLines, 0xff684338 },
        { C::ThickenMain, 0xffdbcc95 }, { C::ThickenLines, 0xff867d59 },
        { C::FlavourMain, 0xffc3e2c2 }, { C::FlavourLines, 0xff627961 },
        { C::OutputMain, 0xff7a82cd },
    };

    for (const auto& [colour, argb] : table)
        EXPECT_EQ (colour.getARGB(), argb);
}

TEST (LookAndFeels, ColourTablesOfFrameworkLineAndProduct)
{
    namespace Z = zavida::WidgetColourIds;
    // Both markers are ordinary numbers in a colour column, so no row can use 0 or 1 as a real
    // expected colour. 0 means the identifier is not specified at all, and 1 in the line column
    // means the framework's value shows through unchanged.
    constexpr juce::uint32 none = 0;
    constexpr juce::uint32 inherits = 1;

    struct Row { int id; juce::uint32 framework; juce::uint32 line; };
    // The clip row worked through: red 127 gives 255 - 128 / 1.75 = 181.9, cut to 181 or b5, green
    // 0 gives 109 or 6d, and blue stays at ff.
    const Row rows[] {
        { Z::resizeCornerColourId, 0xff7f00ff, 0xff5e5e5e },
        { Z::bypassBackgroundColourId, 0xbf000000, 0xbf2b252d },
        { Z::bypassTextColourId, 0xff7f00ff, 0xffc1c1c1 },
        { zavida::SliderAttachedLabel::textColourId, 0xff7f00ff, inherits },
        { Z::scrollbarThumbColourId, 0xff7f00ff, 0xffc1c1c1 },
        { zavida::MonoMeterBase::backgroundColourId, 0x407f00ff, inherits },
        { zavida::MonoMeterBase::meterColourId, 0xff7f00ff, inherits },
        { zavida::MonoMeterBase::peakColourId, 0xff7f00ff, inherits },
        // brighter (0.75) of 0x7f, 0x00, 0xff: 255 - (255 - c) / 1.75, truncated
        { zavida::MonoMeterBase::clipColourId, 0xffb56dff, inherits },
        { zedavez::GainReductionMeter::backgroundColourId, none, none },
        { zedavez::GainReductionMeter::indicatorColourId, none, none },
        { zedavez::RotarySlider::arcColourId, none, 0xffc1c1c1 },
        { zedavez::VerticalSlider::trackColourId, none, 0x80c1c1c1 },
        { zedavez::VerticalSlider::valueColourId, none, 0xffc1c1c1 },
        { zedavez::BypassToggleButton::offColourId, none, 0x80c1c1c1 },
        { zedavez::BypassToggleButton::onColourId, none, 0xffc1c1c1 },
        { zedavez::IconToggle::iconColourId, none, 0xffc1c1c1 },
        { zedavez::IconButton::iconColourId, none, 0xffc1c1c1 },
        { zedavez::TextButton::outlineColourId, none, 0xffc1c1c1 },
        { zedavez::TextButton::textColourId, none, 0xffc1c1c1 },
        { zedavez::ThreeStateButton::trackColourId, none, none },
        { zedavez::ThreeStateButton::dotColourId, none, none },
        { zedavez::TextEditor::outlineColourId, none, 0xffc1c1c1 },
        { zedavez::TextEditor::textColourId, none, 0xffc1c1c1 },
        { zedavez::TextEditor::highlightColourId, none, 0x80c1c1c1 },
        { zedavez::TextEditor::highlightedTextColourId, none, 0xffc6c6c6 },
        { zedavez::TextEditor::caretColourId, none, 0xffc1c1c1 },
        { zedavez::WidgetColourIds::presetComboLineColourId, none, 0xffc1c1c1 },
        { zedavez::WidgetColourIds::presetComboTextColourId, none, 0xffc1c1c1 },
        { zedavez::WidgetColourIds::presetWindowBackgroundColourId, none, 0xff2b252d },
        { zedavez::WidgetColourIds::presetWindowOutlineColourId, none, 0xffc1c1c1 },
        { zedavez::WidgetColourIds::listEntryTextColourId, none, 0xffc1c1c1 },
        { zedavez::WidgetColourIds::saveDimColourId, none, 0xbf2b252d },
        { zedavez::WidgetColourIds::savePanelColourId, none, 0xff2b252d },
        { zedavez::WidgetColourIds::saveOutlineColourId, none, 0xffc1c1c1 },
    };

    const zavida::ZavidaLookAndFeel framework;
    const zedavez::ZedavezLookAndFeel line;
    const PluginLookAndFeel product;
    std::set<int> seen;

    // A new widget colour needs a row here, since identifiers that are not listed go unchecked.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String::toHexString (row.id).toStdString());
        // The insertion reports false for an identifier that is already in the set, so two widgets
        // sharing one number fail here rather than silently sharing a colour.
        EXPECT_TRUE (seen.insert (row.id).second) << "identifiers must be distinct";
        // clear of the framework's own identifiers, which all lie below 0x10000000
        EXPECT_GE (row.id, 0x50000000);

        // Asked before any lookup, because findColour on an identifier that is not specified trips
        // an assertion in debug builds and returns black instead of reporting the gap.
        EXPECT_EQ (framework.isColourSpecified (row.id), row.framework != none);
        if (row.framework != none)
        {
            EXPECT_EQ (framework.findColour (row.id).getARGB(), row.framework);
        }

        // Resolves the marker to a real colour. The label's text, for example, inherits
        // 0xff7f00ff, while the resize corner has its own 0xff5e5e5e. A row with none in both
        // columns stays 0 and must be unspecified in all three.
        const auto lineValue = row.line == inherits ? row.framework : row.line;
        EXPECT_EQ (line.isColourSpecified (row.id), lineValue != none);
        EXPECT_EQ (product.isColourSpecified (row.id), lineValue != none);

        if (lineValue != none)
        {
            EXPECT_EQ (line.findColour (row.id).getARGB(), lineValue);
            EXPECT_EQ (product.findColour (row.id).getARGB(), lineValue);
        }
    }
}

TEST (LookAndFeels, WidgetColourComesFromItselfThenParentsThenDefault)
{
    Parameters p;
    Window window;
    zedavez::RotarySlider knob (p.manager, "gain", "gain");
    window.addAndMakeVisible (knob);

    // the knob's own look-and-feel is the line's, so the window's colour never reaches it
    EXPECT_EQ (knob.findColour (zedavez::RotarySlider::arcColourId, true).getARGB(), 0xffc1c1c1u);
    // A colour set on the component itself comes before any look-and-feel, so this replaces the
    // default just read.
    knob.setColour (zedavez::RotarySlider::arcColourId, Stylesheet::Colours::ControlMain);
    EXPECT_EQ (knob.findColour (zedavez::RotarySlider::arcColourId, true), Stylesheet::Colours::ControlMain);

    // a label carries no look-and-feel of its own: the window's answers
    zavida::SliderAttachedLabel label (knob);
    // The lookup climbs through parent components, so the label has to be a child of the window
    // before its colours can be asked for.
    window.addAndMakeVisible (label);
    EXPECT_EQ (label.findColour (zavida::SliderAttachedLabel::textColourId, true).getARGB(), 0xff7f00ffu);

    // The label sets no colour itself, so the same lookup now stops at the window's own colour
    // before reaching the look-and-feel's default.
    window.setColour (zavida::SliderAttachedLabel::textColourId, Stylesheet::Colours::ThickenMain);
    EXPECT_EQ (label.findColour (zavida::SliderAttachedLabel::textColourId, true), Stylesheet::Colours::ThickenMain);
}
} // namespace look_and_feel_tests
