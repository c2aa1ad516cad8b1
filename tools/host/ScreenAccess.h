#pragma once

#include <cstdint>
#include <vector>

namespace dazeduv::host
{
    // The screen and its input as a user meets them, through the system (each system's
    // version is in a folder of its own: X11 on Linux, GDI and synthetic input on Windows).

    /** Before any window opens. On Linux: Xvfb without a window manager lacks some
        window-manager atoms that new windows are given; outside a standalone app the
        framework leaves X errors to the host, whose default handler would end the
        process, so a host on such a display lets them pass. */
    void prepareTheDisplay();

    /** Reads what the screen shows in a rectangle of it, as 0xAARRGGBB pixels row by row.
        Empty when there is no display or the area is off screen. */
    std::vector<std::uint32_t> grabScreenArea (int x, int y, int width, int height);

    /** Input as the system's synthetic input makes it: the events reach whichever window
        is under the pointer, as a user's would. Each returns false when there is no
        display or no way to make input. */
    bool movePointerTo (int x, int y);
    bool pressMouseButton (bool down);
    /** Types plain text: letters, digits, spaces and the punctuation of a US keyboard. */
    bool typeText (const char* text);
}
