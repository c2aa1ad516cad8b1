/*
 * Ties a toggle to its parameter while the toggle lives, and draws a text button as a coloured
 * outline with its caption.
 */
namespace zavida
{
    ToggleBase::ToggleBase (ParameterManager& manager, const juce::String& id)
        : parameterManager (manager), paramId (id)
    {
        // An empty id leaves the toggle unbound, with neither an attachment nor the id property.
        if (paramId.isNotEmpty())
        {
            attachment = std::make_unique<ButtonAttachment> (parameterManager, paramId, *this);
            getProperties().set (ParameterManager::COMPONENT_PARAM_ID, paramId);
        }
    }

    ToggleBase::~ToggleBase()
    {
        // The attachment refers to this button, so it goes while the button is still whole.
        attachment.reset();
    }

    TextButtonBase::TextButtonBase (const juce::String& t)
        : juce::Button (t), text (t)
    {
    }

    void TextButtonBase::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        // never shown in the product: an outline and the caption
        auto colour = ZavidaLookAndFeel::accent;

        if (down)
            colour = colour.darker (0.5f);
        else if (highlighted)
            colour = colour.brighter (0.5f);

        g.setColour (colour);
        g.drawRect (getLocalBounds());
        g.setFont (font);
        g.drawText (text, getLocalBounds(), juce::Justification (justification), true);
    }
}
