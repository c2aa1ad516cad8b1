#pragma once

namespace zavida
{
    /** Reads one value tree from the start of a byte block and accepts it only when
        it was stored whole: the framework's reader returns what it managed to read
        from a truncated block, which would put half a state in place. */
    struct CompleteTreeReader
    {
        /** The tree at the start of the data, or an invalid tree when the bytes do not
            hold a complete one. bytesRead receives the length of the tree's bytes. */
        static juce::ValueTree read (const void* data, size_t size, size_t& bytesRead);
    };
}
