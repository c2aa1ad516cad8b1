#pragma once

namespace zavida::WidgetColourIds
{
    /** Colour identifiers of the framework widgets. They live in one place, clear of
        the framework's own ranges, so that no two widgets ever share one and widgets
        that are defined elsewhere (the window's grip and overlay, the scrollbar) use
        the same numbers as the look-and-feel that sets them. */
    enum : int
    {
        resizeCornerColourId        = 0x5a1d0101,
        bypassBackgroundColourId    = 0x5a1d0201,
        bypassTextColourId          = 0x5a1d0202,
        labelTextColourId           = 0x5a1d0301,
        scrollbarThumbColourId      = 0x5a1d0401,
        meterBackgroundColourId     = 0x5a1d0501,
        meterColourId               = 0x5a1d0502,
        meterPeakColourId           = 0x5a1d0503,
        meterClipColourId           = 0x5a1d0504
    };
}
