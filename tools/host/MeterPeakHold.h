#pragma once

#include "PluginMeters.h"

#include <array>

namespace dazeduv::host
{
    /** The highest level each of the plug-in's own meters showed over a whole render: a
        meter holds the level of the last block only, so it is read after every block. */
    class MeterPeakHold
    {
    public:
        explicit MeterPeakHold (const PluginMeters& meters);

        /** After each block. */
        void read();

        /** The highest reading of a meter since the hold was made (indices as PluginMeters'). */
        float getPeakLevelLinear (int index) const;

        static constexpr int numMeters = 8;

    private:
        const PluginMeters& meters;
        std::array<float, numMeters> peaks {};
    };
}
