/*
 * Gives the widgets the integer keys under which their colours are stored and looked up. JUCE
 * finds a colour by its number alone, so two entries with the same value would share one colour.
 */
#pragma once

namespace zedavez::WidgetColourIds
{
    /** Colour identifiers of the product line's skins, kept in one range of their own
        apart from the framework's. */
    enum : int
    {
        /* The third byte groups the entries by widget and the last byte counts the colours within
           the group: 0x5a2e0202 is the second fader colour. A new colour takes the next free last
           byte of its group, which leaves the existing values unchanged. */
        rotaryArcColourId               = 0x5a2e0101,
        faderTrackColourId              = 0x5a2e0201,
        faderValueColourId              = 0x5a2e0202,
        bypassToggleOffColourId         = 0x5a2e0301,
        bypassToggleOnColourId          = 0x5a2e0302,
        iconToggleColourId              = 0x5a2e0401,
        iconButtonColourId              = 0x5a2e0501,
        textButtonOutlineColourId       = 0x5a2e0601,
        textButtonTextColourId          = 0x5a2e0602,
        threeStateTrackColourId         = 0x5a2e0701,
        threeStateDotColourId           = 0x5a2e0702,
        textEditorOutlineColourId       = 0x5a2e0801,
        textEditorTextColourId          = 0x5a2e0802,
        textEditorHighlightColourId     = 0x5a2e0803,
        textEditorHighlightedTextColourId = 0x5a2e0804,
        textEditorCaretColourId         = 0x5a2e0805,
        presetComboLineColourId         = 0x5a2e0901,
        presetComboTextColourId         = 0x5a2e0902,
        presetWindowBackgroundColourId  = 0x5a2e0a01,
        presetWindowOutlineColourId     = 0x5a2e0a02,
        listEntryTextColourId           = 0x5a2e0b01,
        saveDimColourId                 = 0x5a2e0c01,
        savePanelColourId               = 0x5a2e0c02,
        saveOutlineColourId             = 0x5a2e0c03,
        gainReductionBackgroundColourId = 0x5a2e0d01,
        gainReductionIndicatorColourId  = 0x5a2e0d02
    };
}
