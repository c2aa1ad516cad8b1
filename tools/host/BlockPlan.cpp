#include "BlockPlan.h"

#include "HostError.h"

namespace dazeduv::host
{
    namespace
    {
        void checkBlockSize (int size)
        {
            if (size < 1 || size > BlockPlan::largestBlock)
                throw HostError ("block size " + std::to_string (size) + " is outside 1.."
                                 + std::to_string (BlockPlan::largestBlock));
        }
    }

    BlockPlan::BlockPlan (bool isRandom, int maximum, juce::int64 seedToUse)
        : randomSizes (isRandom), maximumSize (maximum), seed (seedToUse)
    {
        checkBlockSize (maximum);
    }

    BlockPlan BlockPlan::fixed (int blockSize) { return BlockPlan (false, blockSize, 0); }

    BlockPlan BlockPlan::random (int maximumBlockSize, juce::int64 seedToUse)
    {
        return BlockPlan (true, maximumBlockSize, seedToUse);
    }

    juce::String BlockPlan::describe() const
    {
        if (! randomSizes)
            return juce::String (maximumSize);

        return "random 1.." + juce::String (maximumSize) + " (seed " + juce::String (seed) + ")";
    }

    BlockPlan::Sizes::Sizes (const BlockPlan& plan)
        : randomSizes (plan.randomSizes), maximumSize (plan.maximumSize), generator (plan.seed) {}

    int BlockPlan::Sizes::next()
    {
        if (! randomSizes)
            return maximumSize;

        // Uniform sizes up to a few thousand would almost never produce the tiny
        // blocks where smoothing, look-ahead and buffering code tends to break,
        // so a quarter of the blocks are drawn from 1..16 instead.
        const auto smallLimit = juce::jmin (16, maximumSize);
        const auto limit = generator.nextInt (4) == 0 ? smallLimit : maximumSize;
        return 1 + generator.nextInt (limit);
    }
}
