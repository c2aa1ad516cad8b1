// Kept apart from the framework's headers: Xlib's macros clash with their names.
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dazeduv::host
{
    void letXErrorsPass()
    {
        // The handler is set for the whole process, not for one connection; Xlib ignores the value
        // it returns.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }

    std::vector<std::uint32_t> grabScreenArea (int x, int y, int width, int height)
    {
        std::vector<std::uint32_t> pixels;

        if (width <= 0 || height <= 0)
            return pixels;

        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return pixels;

        const auto root = DefaultRootWindow (display);

        // An area reaching off screen is an X error, and XGetImage returns null only if the error
        // handler comes back, so the handler above must be installed by then.
        if (auto* image = XGetImage (display, root, x, y, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap))
        {
            pixels.reserve (static_cast<size_t> (width) * static_cast<size_t> (height));

            // The top byte is set to opaque and the colour bits are kept, so 0x00336699 becomes
            // 0xff336699.
            for (int row = 0; row < height; ++row)
                for (int column = 0; column < width; ++column)
                    pixels.push_back (0xff000000u | (static_cast<std::uint32_t> (XGetPixel (image, column, row)) & 0x00ffffffu));

            XDestroyImage (image);
        }

        XCloseDisplay (display);
        return pixels;
    }
}
