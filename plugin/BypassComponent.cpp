/*
 * Fills its bounds with a background colour and centred text; a mouse press calls onClick, if one
 * is set, and then hides it.
 */
#include "BypassComponent.h"

BypassComponent::BypassComponent() = default;

void BypassComponent::paint (juce::Graphics& g)
{
    g.setColour (findColour (backgroundColourId, true));
    g.fillRect (getLocalBounds());

    g.setColour (findColour (textColourId, true));
    g.setFont (font);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

void BypassComponent::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();

    setVisible (false);
}
