/*
 * Builds the colour scheme from two base colours, a light grey and a dark panel tone, and loads
 * the shared font from embedded data. The base class constructor runs first, so a colour set here
 * replaces one it stored under the same id. Components then look the values up by id, as
 * SaveComponent does when it paints.
 */
namespace zedavez
{
    const juce::Colour ZedavezLookAndFeel::lightGrey { 0xffc1c1c1 };
    const juce::Colour ZedavezLookAndFeel::panel { 0xff2b252d };

    ZedavezLookAndFeel::ZedavezLookAndFeel()
    {
        using namespace zavida::WidgetColourIds;
        using namespace WidgetColourIds;
        // Alpha runs from 0 to 255 here: 0xbf is 191, about 75 percent, and 0x80 is 128, about 50.
        // The uint8 type selects that overload of withAlpha rather than the float one.
        constexpr juce::uint8 threeQuarters = 0xbf;
        constexpr juce::uint8 half = 0x80;

        setColour (resizeCornerColourId, juce::Colour (0xff5e5e5e));
        setColour (bypassBackgroundColourId, panel.withAlpha (threeQuarters));
        setColour (bypassTextColourId, lightGrey);
        setColour (scrollbarThumbColourId, lightGrey);

        setColour (rotaryArcColourId, lightGrey);
        setColour (faderTrackColourId, lightGrey.withAlpha (half));
        setColour (faderValueColourId, lightGrey);
        setColour (bypassToggleOffColourId, lightGrey.withAlpha (half));
        setColour (bypassToggleOnColourId, lightGrey);
        setColour (iconToggleColourId, lightGrey);
        setColour (iconButtonColourId, lightGrey);
        setColour (textButtonOutlineColourId, lightGrey);
        setColour (textButtonTextColourId, lightGrey);
        setColour (textEditorOutlineColourId, lightGrey);
        setColour (textEditorTextColourId, lightGrey);
        setColour (textEditorHighlightColourId, lightGrey.withAlpha (half));
        setColour (textEditorHighlightedTextColourId, lightGrey.brighter (0.1f));
        setColour (textEditorCaretColourId, lightGrey);
        setColour (presetComboLineColourId, lightGrey);
        setColour (presetComboTextColourId, lightGrey);
        setColour (presetWindowBackgroundColourId, panel);
        setColour (presetWindowOutlineColourId, lightGrey);
        setColour (listEntryTextColourId, lightGrey);
        // The same tone as the save panel but translucent, so the window shows through around the
        // opaque panel.
        setColour (saveDimColourId, panel.withAlpha (threeQuarters));
        setColour (savePanelColourId, panel);
        setColour (saveOutlineColourId, lightGrey);
    }

    namespace Fonts
    {
        // Constructed during static initialisation, so other static initialisers must not rely on
        // it.
        const juce::Font ABeeZeeRegular { juce::Typeface::createSystemTypefaceFor (ZedavezData::ABeeZeeRegular_ttf,
                                                                                   static_cast<size_t> (ZedavezData::ABeeZeeRegular_ttfSize)) };
    }
}
