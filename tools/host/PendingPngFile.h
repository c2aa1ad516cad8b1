#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>

namespace dazeduv::host
{
    /** A PNG that only appears under its name once commit() is called, like a
        PendingWavFile: it is written beside the destination under a hidden name, and
        removed if the object goes away uncommitted. */
    class PendingPngFile
    {
    public:
        PendingPngFile (const juce::File& destination, const juce::Image& image);
        ~PendingPngFile();

        void commit();

    private:
        juce::File destination;
        std::unique_ptr<juce::TemporaryFile> temporary;
    };
}
