/*
 * Sets up a single-line, centred text field with its own look-and-feel, which fills the field with
 * a faint accent tint and draws a one-pixel outline.
 */
namespace zavida
{
    TextEditorBase::TextEditorBase()
        : juce::TextEditor (juce::String())
    {
        setLookAndFeel (&lnf);
        setReadOnly (false);
        setMultiLine (false);
        setIndents (0, 0);
        setJustification (juce::Justification (justification));
    }

    TextEditorBase::~TextEditorBase()
    {
        // Unset here because lnf is destroyed before the Component base that refers to it.
        setLookAndFeel (nullptr);
    }

    void TextEditorBase::TextEditorBaseLnf::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
    {
        // never shown in the product
        g.setColour (accent.withAlpha (0.1f));
        g.fillRect (0, 0, width, height);
    }

    void TextEditorBase::TextEditorBaseLnf::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor&)
    {
        g.setColour (accent);
        g.drawRect (0, 0, width, height);
    }
}
