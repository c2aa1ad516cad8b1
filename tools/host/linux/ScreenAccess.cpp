// Kept apart from the framework's headers: Xlib's macros clash with their names.
#include "../ScreenAccess.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <string>

namespace dazeduv::host
{
    void prepareTheDisplay()
    {
        // Replaces Xlib's handler for the whole process, on every connection; a failing request is
        // then passed over and its call returns.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    }

    std::vector<std::uint32_t> grabScreenArea (int x, int y, int width, int height)
    {
        std::vector<std::uint32_t> pixels;

        // Checked before the casts to unsigned below, where a negative size would turn into a huge
        // one.
        if (width <= 0 || height <= 0)
            return pixels;

        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return pixels;

        const auto root = DefaultRootWindow (display);

        // Null when the area reaches off screen, provided the handler from prepareTheDisplay is
        // installed; Xlib's default one would end the process instead.
        if (auto* image = XGetImage (display, root, x, y, static_cast<unsigned> (width), static_cast<unsigned> (height), AllPlanes, ZPixmap))
        {
            pixels.reserve (static_cast<size_t> (width) * static_cast<size_t> (height));

            for (int row = 0; row < height; ++row)
                for (int column = 0; column < width; ++column)
                    pixels.push_back (0xff000000u | (static_cast<std::uint32_t> (XGetPixel (image, column, row)) & 0x00ffffffu));

            XDestroyImage (image);
        }

        XCloseDisplay (display);
        return pixels;
    }

    namespace
    {
        /** One connection for all fake input, so events keep their order. */
        Display* inputDisplay()
        {
            // Opened on the first call and kept for the rest of the process; a failed attempt is
            // kept as null too and not tried again.
            static Display* display = []
            {
                auto* d = XOpenDisplay (nullptr);
                int event = 0, error = 0, major = 0, minor = 0;

                if (d != nullptr && ! XTestQueryExtension (d, &event, &error, &major, &minor))
                {
                    XCloseDisplay (d);
                    return static_cast<Display*> (nullptr);
                }

                return d;
            }();

            return display;
        }
    }

    bool movePointerTo (int x, int y)
    {
        auto* display = inputDisplay();

        if (display == nullptr)
            return false;

        // Screen -1 stands for the screen the pointer is on. XSync waits until the server has
        // handled the motion, so a following call finds the pointer moved.
        XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
        XSync (display, False);
        return true;
    }

    bool pressMouseButton (bool down)
    {
        auto* display = inputDisplay();

        if (display == nullptr)
            return false;

        XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
        XSync (display, False);
        return true;
    }

    bool typeText (const char* text)
    {
        auto* display = inputDisplay();

        if (display == nullptr)
            return false;

        const auto shift = XKeysymToKeycode (display, XK_Shift_L);

        for (const auto* c = text; *c != 0; ++c)
        {
            // Latin-1 keysyms equal their character codes, so 'a' is 0x61 as both.
            const auto symbol = *c == ' ' ? static_cast<KeySym> (XK_space) : static_cast<KeySym> (static_cast<unsigned char> (*c));
            const auto code = XKeysymToKeycode (display, symbol);

            // A character without a key ends the typing here, though the keys before it have
            // already been issued.
            if (code == 0)
                return false;

            // the keysym is the key's second level when the key's first level differs
            const auto shifted = XkbKeycodeToKeysym (display, code, 0, 0) != symbol;

            // For 'A' the key's first level is 'a', 0x61 against 0x41, so Shift is held around the
            // key; for 'a' both agree and Shift is left alone.
            if (shifted)
                XTestFakeKeyEvent (display, shift, True, CurrentTime);

            XTestFakeKeyEvent (display, code, True, CurrentTime);
            XTestFakeKeyEvent (display, code, False, CurrentTime);

            if (shifted)
                XTestFakeKeyEvent (display, shift, False, CurrentTime);
        }

        // One sync serves the whole text: it sends what is still buffered and waits for the server
        // to handle it.
        XSync (display, False);
        return true;
    }
}
