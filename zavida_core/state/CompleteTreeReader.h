#pragma once

namespace zavida
{
    /** Reads one value tree from the start of a byte block and accepts it only when
        it was stored whole.

        The framework's reader trusts every count it finds: a truncated block yields
        half a tree, a damaged count makes it loop or allocate for billions of
        entries, and deep nesting overflows the stack. So the bytes are walked first,
        exactly as the framework's reader would consume them, with every length
        checked against the end of the data; only a tree that passes is handed to
        the framework's reader. */
    struct CompleteTreeReader
    {
        /** Trees (and arrays inside properties) nested deeper than this are refused;
            our own states are three levels deep. */
        static constexpr int maxDepth = 64;

        /** The tree at the start of the data, or an invalid tree when the bytes do not
            hold a complete one. bytesRead receives the length of the tree's bytes;
            bytes after the tree are left alone. */
        static juce::ValueTree read (const void* data, size_t size, size_t& bytesRead);

        /** The byte length of the complete tree at the start of the data, or nothing
            when there is none. Reads nothing beyond size. */
        static std::optional<size_t> measure (const void* data, size_t size);
    };
}
