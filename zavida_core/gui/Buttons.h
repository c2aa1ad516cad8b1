/*
 * Supplies base classes for a toggle that follows a parameter and for two kinds of plain button.
 * The toggle owns the attachment that does the binding, while the text button keeps its caption,
 * font and justification and repaints when the font or justification is set.
 */
#pragma once

namespace zavida
{
    /** A toggle bound to one parameter. */
    class ToggleBase : public juce::ToggleButton
    {
    public:
        ToggleBase (ParameterManager& manager, const juce::String& paramId);
        ~ToggleBase() override;

        const juce::String& getParamId() const noexcept { return paramId; }

    protected:
        ParameterManager& parameterManager;
        juce::String paramId;
        /* Null when the parameter id is empty. */
        std::unique_ptr<ButtonAttachment> attachment;

    private:
        JUCE_DECLARE_NON_COPYABLE (ToggleBase)
    };

    /** A plain momentary button; the skins draw it. */
    class ButtonBase : public juce::Button
    {
    public:
        /* paintButton stays abstract here, so a subclass has to implement it. */
        ButtonBase() : juce::Button ({}) {}
    };

    /** A momentary button with a caption. */
    class TextButtonBase : public juce::Button
    {
    public:
        explicit TextButtonBase (const juce::String& text);

        void setFont (const juce::Font& f) { font = f; repaint(); }
        void setJustification (juce::Justification j) { justification = j.getFlags(); repaint(); }
        const juce::String& getText() const noexcept { return text; }

    protected:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        juce::String text;
        juce::Font font;
        /* Kept as raw flags, from which paintButton builds a Justification. */
        int justification = juce::Justification::centred;
    };
}
