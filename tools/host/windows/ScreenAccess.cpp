// Kept apart from the framework's headers, as the other systems' versions are.
#include "../ScreenAccess.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

#include <vector>

namespace dazeduv::host
{
    void prepareTheDisplay()
    {
    }

    std::vector<std::uint32_t> grabScreenArea (int x, int y, int width, int height)
    {
        std::vector<std::uint32_t> pixels;

        if (width <= 0 || height <= 0)
            return pixels;

        auto* screen = GetDC (nullptr);

        if (screen == nullptr)
            return pixels;

        auto* memory = CreateCompatibleDC (screen);
        auto* bitmap = CreateCompatibleBitmap (screen, width, height);
        auto* previous = SelectObject (memory, bitmap);

        if (BitBlt (memory, 0, 0, width, height, screen, x, y, SRCCOPY) != 0)
        {
            BITMAPINFO info {};
            info.bmiHeader.biSize = sizeof (info.bmiHeader);
            info.bmiHeader.biWidth = width;
            info.bmiHeader.biHeight = -height; // rows from the top
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            pixels.resize (static_cast<size_t> (width) * static_cast<size_t> (height));

            if (GetDIBits (memory, bitmap, 0, static_cast<UINT> (height), pixels.data(), &info, DIB_RGB_COLORS) != height)
                pixels.clear();

            for (auto& pixel : pixels)
                pixel |= 0xff000000u;
        }

        SelectObject (memory, previous);
        DeleteObject (bitmap);
        DeleteDC (memory);
        ReleaseDC (nullptr, screen);
        return pixels;
    }

    namespace
    {
        bool send (INPUT input)
        {
            return SendInput (1, &input, sizeof (INPUT)) == 1;
        }
    }

    bool movePointerTo (int x, int y)
    {
        return SetCursorPos (x, y) != 0;
    }

    bool pressMouseButton (bool down)
    {
        INPUT input {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
        return send (input);
    }

    bool typeText (const char* text)
    {
        // Typed characters reach the window that has the system's keyboard focus, which a
        // window on a display without a window manager may never be given; the window under
        // the pointer (the field was just clicked) is sent each character as the keyboard's
        // translation would send it.
        POINT pointer {};

        if (GetCursorPos (&pointer) == 0)
            return false;

        auto* window = WindowFromPoint (pointer);

        if (window == nullptr)
            return false;

        const auto length = MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);

        if (length <= 0)
            return false;

        std::vector<wchar_t> characters (static_cast<size_t> (length));
        MultiByteToWideChar (CP_UTF8, MB_ERR_INVALID_CHARS, text, -1, characters.data(), length);

        for (const auto character : characters)
            if (character != 0 && PostMessageW (window, WM_CHAR, static_cast<WPARAM> (character), 1) == 0)
                return false;

        return true;
    }
}
