namespace zavida
{
    juce::ValueTree CompleteTreeReader::read (const void* data, size_t size, size_t& bytesRead)
    {
        bytesRead = 0;

        if (data == nullptr || size == 0)
            return {};

        juce::MemoryInputStream input (data, size, false);
        auto tree = juce::ValueTree::readFromStream (input);

        if (! tree.isValid())
            return {};

        const auto length = static_cast<size_t> (input.getPosition());

        // A complete tree writes back to exactly the bytes it was read from; a tree cut
        // short by the end of the data, or by a damaged count, does not.
        juce::MemoryOutputStream written;
        tree.writeToStream (written);

        if (written.getDataSize() != length || std::memcmp (written.getData(), data, length) != 0)
            return {};

        bytesRead = length;
        return tree;
    }
}
