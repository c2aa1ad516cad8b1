#pragma once

#include <zavida_core/zavida_core.h>
#include <zedavez_core/zedavez_core.h>

/** The overlay that covers the window while the plug-in's power is off; a click
    anywhere on it asks for power to return. */
class BypassComponent : public juce::Component
{
public:
    enum ColourIds : int
    {
        backgroundColourId = zavida::WidgetColourIds::bypassBackgroundColourId,
        textColourId = zavida::WidgetColourIds::bypassTextColourId
    };

    BypassComponent();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick;
    juce::String text { "Click anywhere to unbypass." };
    juce::Font font { zedavez::Fonts::ABeeZeeRegular.withPointHeight (20.0f) };

private:
    JUCE_DECLARE_NON_COPYABLE (BypassComponent)
};
