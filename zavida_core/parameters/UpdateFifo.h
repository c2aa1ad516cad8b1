#pragma once

namespace zavida
{
    /** A single-producer, single-consumer queue of parameter ids with storage for
        2048 slots allocated up front; one slot always stays free, so 2047 ids fit.
        Ids are reference-counted strings, so copying them in and out allocates nothing. */
    class UpdateFifo
    {
    public:
        static constexpr int capacity = 2048;

        UpdateFifo() { ids.resize (capacity); }

        /** Copies as many ids as there is room for and drops the rest. */
        int addToFIFO (const juce::String* source, int count)
        {
            const auto scope = fifo.write (count);
            copyIn (source, scope.startIndex1, scope.blockSize1);
            copyIn (source + scope.blockSize1, scope.startIndex2, scope.blockSize2);
            return scope.blockSize1 + scope.blockSize2;
        }

        /** Copies out as many ids as are ready. */
        int readFromFIFO (juce::String* destination, int count)
        {
            const auto scope = fifo.read (count);
            copyOut (destination, scope.startIndex1, scope.blockSize1);
            copyOut (destination + scope.blockSize1, scope.startIndex2, scope.blockSize2);
            return scope.blockSize1 + scope.blockSize2;
        }

        int getNumReady() const noexcept { return fifo.getNumReady(); }

    private:
        void copyIn (const juce::String* source, int start, int count)
        {
            for (int i = 0; i < count; ++i)
                ids.getReference (start + i) = source[i];
        }

        void copyOut (juce::String* destination, int start, int count)
        {
            for (int i = 0; i < count; ++i)
                destination[i] = ids.getReference (start + i);
        }

        juce::AbstractFifo fifo { capacity };
        juce::Array<juce::String> ids;

        JUCE_DECLARE_NON_COPYABLE (UpdateFifo)
    };
}
