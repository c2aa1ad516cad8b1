#pragma once

namespace zavida::platform
{
    /** Reads up to limit bytes from the start of a regular file of at most maxBytes.
        Anything else fails at once, without blocking or reading for ever: a FIFO (opening
        one for reading waits for a writer), a device (which may never end), a folder. */
    bool readStartOfRegularFile (const juce::File& file, size_t limit, juce::int64 maxBytes, juce::MemoryBlock& bytes);
}
