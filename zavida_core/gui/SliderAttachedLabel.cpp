/*
 * Shows a control's caption or value in a child juce::Label and turns a double-click into text
 * entry. Text comes in from the emitter through textChanged; typed text goes back through
 * setValueFromText when the editor closes. A closing Label calls editorHidden first and
 * labelTextChanged second, so the timer restarted in the first decides what the second shows. The
 * emitter is held by reference and used in the destructor, so it must outlive this component.
 */
namespace zavida
{
    SliderAttachedLabel::SliderAttachedLabel (ControlAttachedLabelEmitter& e, std::function<juce::String (float)> f)
        : emitter (e), formatter (std::move (f))
    {
        emitter.addListener (this);
        label.setText (emitter.getShownText(), juce::dontSendNotification);

        label.addListener (this);
        // Only a double-click would open the editor, and losing the focus keeps what was typed
        // instead of discarding it.
        label.setEditable (false, true, false);
        label.setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);

        // double-clicks reach this component, which decides whether the editor opens
        setInterceptsMouseClicks (true, false);
    }

    SliderAttachedLabel::~SliderAttachedLabel()
    {
        emitter.removeListener (this);
        label.removeListener (this);
    }

    void SliderAttachedLabel::resized()
    {
        label.setBounds (getLocalBounds());
    }

    void SliderAttachedLabel::textChanged (const juce::String& text)
    {
        label.setText (text, juce::dontSendNotification);
        repaint();
    }

    void SliderAttachedLabel::paint (juce::Graphics&)
    {
        const auto colour = findColour (textColourId, true);
        const auto alpha = isEnabled() ? 1.0f : 0.5f;

        // Children paint after their parent, so the label picks these colours up in the same pass.
        label.setColour (juce::Label::textColourId, colour.withAlpha (alpha));
        label.setColour (juce::Label::textWhenEditingColourId, colour);
        label.setColour (juce::TextEditor::highlightedTextColourId, colour);
        label.setColour (juce::CaretComponent::caretColourId, colour);
        label.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
        label.setColour (juce::TextEditor::highlightColourId, findColour (textColourId, false).contrasting (0.6f));
    }

    void SliderAttachedLabel::labelTextChanged (juce::Label*)
    {
        // The label has just taken over what was typed; until the caption comes back
        // it shows the value as the control formats it instead.
        if (emitter.isTimerRunning())
            label.setText (emitter.getValueText(), juce::dontSendNotification);
    }

    void SliderAttachedLabel::mouseDoubleClick (const juce::MouseEvent&)
    {
        if (! isEnabled())
            return;

        // This comes before showEditor because the editor is filled with the text the label holds
        // at that moment.
        emitter.holdValueText();
        label.showEditor();
    }

    // Text without a leading number counts as 0. "1.5 kHz" becomes 1500, and with no formatter and
    // no range the fraction is dropped rather than rounded, so "3.7" opens as "3".
    juce::String SliderAttachedLabel::editingTextFor (const juce::String& shown,
                                                      const std::optional<juce::NormalisableRange<float>>& range,
                                                      const std::function<juce::String (float)>& format)
    {
        auto value = shown.getDoubleValue();

        if (shown.containsIgnoreCase ("khz"))
            value *= 1000.0;

        if (format)
            return format (static_cast<float> (value));

        const auto wholeNumber = [value] { return juce::String (static_cast<juce::int64> (value)); };

        if (! range.has_value())
            return wholeNumber();

        const auto interval = range->interval;
        const auto tolerance = std::numeric_limits<float>::epsilon();

        if (std::abs (interval) <= tolerance || std::abs (interval - 1.0f) <= tolerance)
            return wholeNumber();

        // Finds the first power of ten that lifts the interval to about 1: 0.01 gives 0.1, then
        // 1.0, so two decimals. The limit just below 1 absorbs float rounding.
        for (int decimals = 1; decimals <= 4; ++decimals)
            if (interval * std::pow (10.0f, static_cast<float> (decimals)) >= 0.9999999f)
                return juce::String (value, decimals);

        return juce::String (juce::roundToInt (value));
    }

    void SliderAttachedLabel::editorShown (juce::Label*, juce::TextEditor& editor)
    {
        editor.setText (editingTextFor (editor.getText(), emitter.getParameterRange(), formatter), false);
        editor.selectAll();

        const auto colour = findColour (textColourId, true);
        editor.applyFontToAllText (font);
        editor.applyColourToAllText (colour);
        editor.setColour (juce::TextEditor::textColourId, colour);
        editor.setMultiLine (false);
        editor.setJustification (juce::Justification (justification));
        editor.setBorder ({ 0, 0, -1, -2 });
        editor.setIndents (0, 0);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    }

    void SliderAttachedLabel::editorHidden (juce::Label*, juce::TextEditor& editor)
    {
        // ParameterSlider's setValueFromText ends by holding the value text, so the release has to
        // follow it.
        emitter.setValueFromText (editor.getText());
        emitter.releaseValueText();
        emitter.restartRevertTimer();
    }
}
