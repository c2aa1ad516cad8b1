#pragma once

namespace zavida
{
    /** A preset stream held in memory, such as one compiled into the plug-in. The
        bytes belong to someone else and outlive every record that points at them. */
    struct BinaryPreset
    {
        const void* data = nullptr;
        size_t size = 0;
    };
}
