#pragma once

#include "PendingFile.h"

#include <juce_graphics/juce_graphics.h>

namespace dazeduv::host
{
    /** A PNG that only appears under its name once commit() is called. */
    class PendingPngFile : public PendingFile
    {
    public:
        PendingPngFile (const juce::File& destination, const juce::Image& image);
    };
}
