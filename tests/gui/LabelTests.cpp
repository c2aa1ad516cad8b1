/*
 * Checks how a label attached to a slider turns its shown text into editable text, commits what is
 * typed and draws when disabled, and how the text field shows its placeholder. The label tests
 * share one fixture: a double click opens the label's editor, text is committed through that
 * editor, and the outcome is read back from the parameter manager. Drawing is judged by the pixels
 * of snapshots.
 */
#include "GuiTestSupport.h"

namespace label_tests
{
using namespace guitest;

TEST (SliderAttachedLabel, EditingTextForTypedOrShownValues)
{
    using Range = std::optional<juce::NormalisableRange<float>>;
    // The range's ends play no part in the expected texts: -3.25 stays as it is although the range
    // starts at 0. Only the interval varies, and with it the number of decimals.
    const auto withInterval = [] (float interval) { return Range (juce::NormalisableRange<float> (0.0f, 20000.0f, interval)); };
    const std::function<juce::String (float)> oneDecimal = [] (float v) { return juce::String (v, 1); };

    struct Case { const char* shown; Range range; bool formatted; const char* expected; };
    // A k after the number, in either case, multiplies by 1000, so 1.2 kHz becomes 1200. An
    // interval of 0.1 gives one decimal and 0.0001 gives four (0.12346 becomes 0.1235), but
    // 0.00001 gives none, so 7.6 becomes 8. Text without a number reads as 0.
    const Case cases[] {
        { "1.2 kHz", withInterval (1.0f), false, "1200" },
        { "1.2KHZ", withInterval (0.1f), false, "1200.0" },
        { "1.2khz", withInterval (0.0f), false, "1200" },
        { "-3.25dB", withInterval (0.01f), false, "-3.25" },
        { "-3.75dB", withInterval (1.0f), false, "-3" },
        { "0.1234", withInterval (0.001f), false, "0.123" },
        { "0.12346", withInterval (0.0001f), false, "0.1235" },
        { "7.6", withInterval (0.00001f), false, "8" },
        { "50%", std::nullopt, false, "50" },
        { "drive", withInterval (0.1f), false, "0.0" },
        { "2.46s", withInterval (1.0f), true, "2.5" },
    };

    // Without the flag, nullptr becomes an empty function and the interval decides. With it the
    // formatter wins: 2.46s gives 2.5 despite an interval of 1.
    for (const auto& c : cases)
        EXPECT_EQ (zavida::SliderAttachedLabel::editingTextFor (c.shown, c.range, c.formatted ? oneDecimal : nullptr), c.expected)
            << c.shown;
}

namespace
{
    struct LabelledKnob
    {
        explicit LabelledKnob (const juce::String& id)
            : knob (p.manager, id, id), label (knob)
        {
            window.addAndMakeVisible (knob);
            window.addAndMakeVisible (label);
            knob.setBounds (0, 0, 42, 42);
            label.setBounds (0, 46, 60, 16);
            label.setFont (zedavez::Fonts::ABeeZeeRegular.withPointHeight (12.0f));
        }

        // Calls the label's handler directly, so no window on screen is needed. The result is null
        // when no editor opened, which is what the disabled case expects.
        juce::TextEditor* doubleClick()
        {
            label.mouseDoubleClick (mouseAt (label, { 5.0f, 5.0f }, { 5.0f, 5.0f }, leftButton(), 2));
            return label.getLabel().getCurrentTextEditor();
        }

        // Needs an open editor. ASSERT_NE leaves only this function, so a caller carries on after
        // a failure here.
        void type (const juce::String& text)
        {
            auto* editor = label.getLabel().getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);
            editor->setText (text, false);
            // False keeps the editor's contents, so closing it commits the text; true would
            // discard it.
            label.getLabel().hideEditor (false);
            pumpMessages();
        }

        // Members are destroyed in reverse order: the label goes before the knob it is attached
        // to, and the knob before the window and the manager it uses.
        Parameters p;
        Window window;
        zedavez::RotarySlider knob;
        zavida::SliderAttachedLabel label;
    };
}

TEST (SliderAttachedLabel, DoubleClickOpensShownValueAtIntervalAndTypingCommits)
{
    LabelledKnob k ("freq");
    k.p.manager.setValue ("freq", 1200.0f);

    auto* editor = k.doubleClick();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "1200");
    EXPECT_TRUE (k.knob.isHoldingText());

    k.type ("2.5 KHZ");
    EXPECT_FLOAT_EQ (k.p.manager.getValue ("freq"), 2500.0f);
    EXPECT_EQ (k.label.getLabel().getText(), "2.5kHz");
    EXPECT_FALSE (k.knob.isHoldingText());
    EXPECT_TRUE (pumpUntil ([&k] { return k.label.getLabel().getText() == "freq"; }));

    // not a number, and beyond the range: the slider's conversion and limits decide
    k.doubleClick();
    // Text without a number ends at the range's lower end, 20, and 99 kHz, which is 99000, ends at
    // the upper end, 20000.
    k.type ("loud");
    EXPECT_FLOAT_EQ (k.p.manager.getValue ("freq"), 20.0f);
    k.doubleClick();
    k.type ("99 kHz");
    EXPECT_FLOAT_EQ (k.p.manager.getValue ("freq"), 20000.0f);
}

TEST (SliderAttachedLabel, TwoDecimalsForHundredthsAndChoiceTextTyped)
{
    LabelledKnob fine ("fine");
    fine.p.manager.setValue ("fine", 0.2f);
    auto* editor = fine.doubleClick();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "0.20");

    LabelledKnob mode ("mode");
    // Value 2 is Fold, so typing "hard" has to move the parameter to index 1. The match ignores
    // case, and the label then shows the choice's own spelling.
    mode.p.manager.setValue ("mode", 2.0f);
    editor = mode.doubleClick();
    ASSERT_NE (editor, nullptr);
    mode.type ("hard");
    EXPECT_FLOAT_EQ (mode.p.manager.getValue ("mode"), 1.0f);
    EXPECT_EQ (mode.label.getLabel().getText(), "Hard");
}

TEST (SliderAttachedLabel, DisabledIgnoresDoubleClickAndDrawsAtHalfAlpha)
{
    LabelledKnob k ("gain");
    k.window.setColour (zavida::SliderAttachedLabel::textColourId, juce::Colours::white);
    const auto before = snapshot (k.label);
    // Disabling the parent disables the label too. The first snapshot has to be taken before this,
    // as it is the reference for full brightness.
    k.window.setEnabled (false);

    EXPECT_EQ (k.doubleClick(), nullptr);

    const auto after = snapshot (k.label);
    int brightest = 0, brightestDisabled = 0;

    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 60; ++x)
        {
            brightest = juce::jmax (brightest, static_cast<int> (before.getPixelAt (x, y).getAlpha()));
            brightestDisabled = juce::jmax (brightestDisabled, static_cast<int> (after.getPixelAt (x, y).getAlpha()));
        }

    // the label's text colour is set at half alpha; the label's own drawing dims a
    // disabled label once more
    EXPECT_EQ (k.label.getLabel().findColour (juce::Label::textColourId).getAlpha(), 128);
    EXPECT_GT (brightest, 200);
    EXPECT_GT (brightestDisabled, 0);
    // With a brightest alpha of 255 the limit is 153, so text drawn at half alpha, about 128,
    // passes and undimmed text does not.
    EXPECT_LT (brightestDisabled, brightest * 6 / 10);
}

TEST (ProductTextEditor, PlaceholderWhileEmptyAndUnfocused)
{
    Window window;
    zedavez::TextEditor field;
    window.addAndMakeVisible (field);
    field.setBounds (0, 0, 200, 30);
    field.setPlaceholder ("preset name here ...");
    field.setColour (zedavez::TextEditor::textColourId, juce::Colours::white);
    window.setColour (zedavez::TextEditor::outlineColourId, juce::Colours::red);

    // Counts placeholder pixels inside the field's border. The text is white and the outline pure
    // red, so requiring some green keeps the outline out of the count. The alpha limit of 130
    // holds the placeholder to about half strength.
    const auto countTextPixels = [&field]
    {
        const auto image = snapshot (field);
        int count = 0;

        for (int y = 9; y < 21; ++y)
            for (int x = 9; x < 150; ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 0 && p.getGreen() > 0)
                {
                    ++count;
                    EXPECT_LE (p.getAlpha(), 130);
                }

        return count;
    };

    EXPECT_GT (countTextPixels(), 30);
    // the outline comes from the window's colour
    EXPECT_EQ (snapshot (field).getPixelAt (100, 0).getRed(), 255);

    // Filling and then clearing the field must bring the placeholder back, not just show it in a
    // field that was never used.
    field.setText ("mine", false);
    field.setText ({}, false);
    EXPECT_GT (countTextPixels(), 30);

    // a right click opens no menu and leaves the field as it is
    field.mouseDown (mouseAt (field, { 5.0f, 5.0f }, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE (field.isEmpty());
}
} // namespace label_tests
