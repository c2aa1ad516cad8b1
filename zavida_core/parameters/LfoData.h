#pragma once

namespace zavida
{
    /** One parameter's LFO assignment. Every field is atomic so the record can be
        read from any thread while the message thread restores it. */
    struct LfoData
    {
        std::atomic<int> index { -1 };
        std::atomic<float> depth { 0.0f };
        std::atomic<bool> useDepth { true };
        std::atomic<bool> inverted { false };
        std::atomic<float> min { 0.0f };
        std::atomic<float> max { 1.0f };
        std::atomic<float> curve { 0.0f };

        LfoData() = default;
        LfoData (const LfoData& other) noexcept { *this = other; }

        LfoData& operator= (const LfoData& other) noexcept
        {
            index = other.index.load();
            depth = other.depth.load();
            useDepth = other.useDepth.load();
            inverted = other.inverted.load();
            min = other.min.load();
            max = other.max.load();
            curve = other.curve.load();
            return *this;
        }
    };
}
