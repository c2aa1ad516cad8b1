/*
 * Declares a text field that owns its look-and-feel and keeps a placeholder, font and
 * justification within reach of derived classes.
 */
#pragma once

namespace zavida
{
    /** The single-line text field of the framework. */
    class TextEditorBase : public juce::TextEditor
    {
    public:
        class TextEditorBaseLnf : public ZavidaLookAndFeel
        {
        public:
            void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
            void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        };

        TextEditorBase();
        ~TextEditorBase() override;

        void setPlaceholder (const juce::String& text) { placeholder = text; repaint(); }
        const juce::String& getPlaceholder() const noexcept { return placeholder; }

    protected:
        TextEditorBaseLnf lnf;
        juce::String placeholder;
        juce::Font font;
        /* Initialised here, so the value is ready when the constructor body passes it to
           setJustification. */
        int justification = juce::Justification::centred;

    private:
        JUCE_DECLARE_NON_COPYABLE (TextEditorBase)
    };
}
