#pragma once

#include <juce_core/juce_core.h>

namespace dazeduv::host
{
    /** How a render cuts its input into processBlock() calls.

        A fixed plan uses one size throughout. A random plan changes the size
        on every block, between 1 and its maximum, from a seeded generator so
        that a failure seen once can be reproduced exactly. */
    class BlockPlan
    {
    public:
        static constexpr int largestBlock = 8192;
        static constexpr int defaultRandomMaximum = 2048;
        static constexpr juce::int64 defaultSeed = 0x0da2ed;

        static BlockPlan fixed (int blockSize);
        static BlockPlan random (int maximumBlockSize = defaultRandomMaximum, juce::int64 seed = defaultSeed);

        bool isRandom() const noexcept { return randomSizes; }

        /** The most samples any block will carry: what prepareToPlay() is told. */
        int getMaximumBlockSize() const noexcept { return maximumSize; }

        juce::int64 getSeed() const noexcept { return seed; }

        /** For summaries: "512" or "random 1..2048 (seed 12345)". */
        juce::String describe() const;

        /** Hands out the block sizes of one render, in order. Each render makes
            its own, so two renders with the same plan see the same sizes. */
        class Sizes
        {
        public:
            explicit Sizes (const BlockPlan& plan);
            int next();

        private:
            bool randomSizes;
            int maximumSize;
            juce::Random generator;
        };

        Sizes sizes() const { return Sizes (*this); }

    private:
        BlockPlan (bool isRandom, int maximum, juce::int64 seedToUse);

        bool randomSizes;
        int maximumSize;
        juce::int64 seed;
    };
}
