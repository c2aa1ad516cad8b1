#pragma once

#include <cstddef>

namespace zavida
{
    /** True when the bytes (up to size, or a zero before it) are UTF-8 as the standard
        defines it: no stray or missing continuation bytes, no over-long forms, no
        surrogates, nothing above U+10FFFF. The framework's own check lets over-long forms
        through, and its string copies then write past what they reserved for them. */
    inline bool isWellFormedUtf8 (const char* text, std::size_t size) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (text);
        std::size_t i = 0;

        while (i < size && bytes[i] != 0)
        {
            const auto lead = bytes[i];

            if (lead < 0x80) { ++i; continue; }

            std::size_t extra = 0;
            unsigned char low = 0x80, high = 0xbf; // the range of the first continuation byte

            if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
            else if (lead == 0xe0)                 { extra = 2; low = 0xa0; }
            else if (lead >= 0xe1 && lead <= 0xec) extra = 2;
            else if (lead == 0xed)                 { extra = 2; high = 0x9f; }
            else if (lead >= 0xee && lead <= 0xef) extra = 2;
            else if (lead == 0xf0)                 { extra = 3; low = 0x90; }
            else if (lead >= 0xf1 && lead <= 0xf3) extra = 3;
            else if (lead == 0xf4)                 { extra = 3; high = 0x8f; }
            else return false;

            if (size - i <= extra)
                return false;

            if (bytes[i + 1] < low || bytes[i + 1] > high)
                return false;

            for (std::size_t k = 2; k <= extra; ++k)
                if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf)
                    return false;

            i += extra + 1;
        }

        return true;
    }
}
