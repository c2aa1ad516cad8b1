namespace zavida
{
    namespace
    {
        /** Walks the value-tree encoding the way juce::ValueTree::readFromStream and
            juce::var::readFromStream consume it, refusing anything they would read
            past the end of, skip inconsistently or take apart only halfway. */
        class TreeWalker
        {
        public:
            TreeWalker (const void* data, size_t size) noexcept
                : bytes (static_cast<const juce::uint8*> (data)), end (size) {}

            std::optional<size_t> walkTree()
            {
                if (! tree (0))
                    return std::nullopt;

                return position;
            }

        private:
            enum Marker : juce::uint8
            {
                intMarker = 1,
                boolTrueMarker = 2,
                boolFalseMarker = 3,
                doubleMarker = 4,
                stringMarker = 5,
                int64Marker = 6,
                arrayMarker = 7,
                binaryMarker = 8
            };

            size_t remaining() const noexcept { return end - position; }

            bool skip (size_t count) noexcept
            {
                if (count > remaining())
                    return false;

                position += count;
                return true;
            }

            /** Text the framework would take as UTF-8. Its string functions walk malformed
                UTF-8 past the end of the text (a lead byte promises continuation bytes
                that are not there), so text that is not well formed is refused. */
            static bool isWellFormedText (const juce::uint8* start, size_t length) noexcept
            {
                return isWellFormedUtf8 (reinterpret_cast<const char*> (start), length);
            }

            /** A zero-terminated string of well-formed UTF-8; returns its length without the zero. */
            std::optional<size_t> string() noexcept
            {
                const auto* start = bytes + position;
                const auto* zero = static_cast<const juce::uint8*> (std::memchr (start, 0, remaining()));

                if (zero == nullptr)
                    return std::nullopt;

                const auto length = static_cast<size_t> (zero - start);

                if (! isWellFormedText (start, length))
                    return std::nullopt;

                position += length + 1;
                return length;
            }

            std::optional<juce::int64> compressedInt() noexcept
            {
                if (remaining() < 1)
                    return std::nullopt;

                const auto sizeByte = bytes[position++];
                const auto numBytes = static_cast<size_t> (sizeByte & 0x7f);

                // the framework's reader gives up on more than four bytes but has
                // already consumed the size byte, so what follows is out of step
                if (numBytes > 4 || numBytes > remaining())
                    return std::nullopt;

                juce::uint32 magnitude = 0;

                for (size_t i = 0; i < numBytes; ++i)
                    magnitude |= static_cast<juce::uint32> (bytes[position + i]) << (8 * i);

                position += numBytes;

                // the reader keeps the magnitude as a signed 32-bit number before negating it
                const auto value = static_cast<juce::int64> (static_cast<juce::int32> (magnitude));
                return (sizeByte & 0x80) != 0 ? -value : value;
            }

            /** A count of things that follow; negative counts are refused. */
            std::optional<size_t> count() noexcept
            {
                const auto value = compressedInt();

                if (! value.has_value() || *value < 0)
                    return std::nullopt;

                return static_cast<size_t> (*value);
            }

            bool tree (int depth)
            {
                if (depth >= CompleteTreeReader::maxDepth)
                    return false;

                const auto typeLength = string();

                if (! typeLength.has_value() || *typeLength == 0)
                    return false;

                const auto numProperties = count();

                if (! numProperties.has_value())
                    return false;

                // every pass consumes at least one byte, so damaged counts run out of data quickly
                for (size_t i = 0; i < *numProperties; ++i)
                {
                    const auto nameLength = string();

                    // the reader skips the value of a nameless property and loses its place
                    if (! nameLength.has_value() || *nameLength == 0 || ! value (depth + 1))
                        return false;
                }

                const auto numChildren = count();

                if (! numChildren.has_value())
                    return false;

                for (size_t i = 0; i < *numChildren; ++i)
                    if (! tree (depth + 1))
                        return false;

                return true;
            }

            bool value (int depth)
            {
                if (depth >= CompleteTreeReader::maxDepth)
                    return false;

                const auto declared = compressedInt();

                if (! declared.has_value() || *declared < 0)
                    return false;

                if (*declared == 0)
                    return true; // void

                const auto numBytes = static_cast<size_t> (*declared);

                if (numBytes > remaining())
                    return false;

                const auto start = position;
                const auto marker = bytes[position++];

                switch (marker)
                {
                    case intMarker:        return numBytes == 5 && skip (4);
                    case boolTrueMarker:
                    case boolFalseMarker:  return numBytes == 1;
                    case doubleMarker:
                    case int64Marker:      return numBytes == 9 && skip (8);
                    case stringMarker:     return isWellFormedText (bytes + position, numBytes - 1) && skip (numBytes - 1);
                    case binaryMarker:     return skip (numBytes - 1);

                    case arrayMarker:
                    {
                        const auto numElements = count();

                        if (! numElements.has_value())
                            return false;

                        for (size_t i = 0; i < *numElements; ++i)
                            if (! value (depth + 1))
                                return false;

                        // the reader ignores the declared length of an array; a length
                        // that disagrees with its elements means the bytes are damaged
                        return position - start == numBytes;
                    }

                    default:
                        // markers we do not know are skipped by their length, as the reader does
                        return skip (numBytes - 1);
                }
            }

            const juce::uint8* bytes;
            size_t end;
            size_t position = 0;
        };
    }

    std::optional<size_t> CompleteTreeReader::measure (const void* data, size_t size)
    {
        if (data == nullptr || size == 0)
            return std::nullopt;

        return TreeWalker (data, size).walkTree();
    }

    juce::ValueTree CompleteTreeReader::read (const void* data, size_t size, size_t& bytesRead)
    {
        bytesRead = 0;
        const auto length = measure (data, size);

        if (! length.has_value())
            return {};

        juce::MemoryInputStream input (data, *length, false);
        auto tree = juce::ValueTree::readFromStream (input);

        if (! tree.isValid() || static_cast<size_t> (input.getPosition()) != *length)
            return {};

        bytesRead = *length;
        return tree;
    }
}
