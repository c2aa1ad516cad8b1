#pragma once

#include <cstdint>
#include <vector>

namespace dazeduv::host
{
    /** Xvfb without a window manager lacks some window-manager atoms that new windows
        are given; outside a standalone app the framework leaves X errors to the host,
        whose default handler would end the process. A host on such a display lets
        them pass. */
    void letXErrorsPass();

    /** Reads what the X display shows in a rectangle of the screen, as 0xAARRGGBB
        pixels row by row. Empty when there is no display or the area is off screen. */
    std::vector<std::uint32_t> grabScreenArea (int x, int y, int width, int height);

    /** Input as the X server's test extension makes it: the events reach whichever
        window is under the pointer, as a user's would. Each returns false when there
        is no display or no test extension. */
    bool movePointerTo (int x, int y);
    bool pressMouseButton (bool down);
    /** Types plain text: letters, digits, spaces and the punctuation of a US keyboard. */
    bool typeText (const char* text);
}
