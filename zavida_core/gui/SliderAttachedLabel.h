#pragma once

namespace zavida
{
    /** The text under a knob or fader: the control's caption or, while the control is
        hovered or changed, its value; a double-click lets the user type a value. */
    class SliderAttachedLabel : public juce::Component,
                                public juce::Label::Listener,
                                public ControlAttachedLabelEmitter::Listener
    {
    public:
        enum ColourIds : int
        {
            textColourId = zavida::WidgetColourIds::labelTextColourId
        };

        SliderAttachedLabel (ControlAttachedLabelEmitter& emitter, std::function<juce::String (float)> formatter = {});
        ~SliderAttachedLabel() override;

        void setFont (const juce::Font& f) { font = f; label.setFont (f); repaint(); }
        void setJustification (juce::Justification j) { justification = j.getFlags(); }

        void textChanged (const juce::String& text) override;

        void labelTextChanged (juce::Label*) override;
        void editorShown (juce::Label*, juce::TextEditor& editor) override;
        void editorHidden (juce::Label*, juce::TextEditor& editor) override;

        void mouseDoubleClick (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        juce::Label& getLabel() noexcept { return label; }

        /** The text an editor opens with for a typed or shown value: the number at the
            start of the text (times 1000 after "khz" in any case) at the decimals of the
            interval, or through the formatter when there is one. */
        static juce::String editingTextFor (const juce::String& shown,
                                            const std::optional<juce::NormalisableRange<float>>& range,
                                            const std::function<juce::String (float)>& formatter);

    private:
        ControlAttachedLabelEmitter& emitter;
        juce::Label label;
        juce::Font font;
        int justification = juce::Justification::centred;
        std::function<juce::String (float)> formatter;

        JUCE_DECLARE_NON_COPYABLE (SliderAttachedLabel)
    };
}
