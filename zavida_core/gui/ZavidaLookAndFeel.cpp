/*
 * Gives the framework widgets their default colours, all but the bypass background derived from
 * one accent, on top of the colours the base class sets.
 */
namespace zavida
{
    const juce::Colour ZavidaLookAndFeel::accent { 0xff7f00ff };

    ZavidaLookAndFeel::ZavidaLookAndFeel()
    {
        setColour (WidgetColourIds::resizeCornerColourId, accent);
        // The cast picks the 8-bit overload of withAlpha: 0xbf is 191 of 255, about 75 percent
        // opaque.
        setColour (WidgetColourIds::bypassBackgroundColourId, juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xbf)));
        setColour (WidgetColourIds::bypassTextColourId, accent);
        setColour (WidgetColourIds::labelTextColourId, accent);
        setColour (WidgetColourIds::scrollbarThumbColourId, accent);
        setColour (WidgetColourIds::meterBackgroundColourId, accent.withAlpha (static_cast<juce::uint8> (0x40)));
        setColour (WidgetColourIds::meterColourId, accent);
        setColour (WidgetColourIds::meterPeakColourId, accent);
        setColour (WidgetColourIds::meterClipColourId, accent.brighter (0.75f));
    }
}
