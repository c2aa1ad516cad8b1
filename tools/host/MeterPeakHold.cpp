/*
 * Keeps a running maximum per meter: read folds in the current levels, and getPeakLevelLinear
 * returns the result, or 0 for an index out of range.
 */
#include "MeterPeakHold.h"

namespace dazeduv::host
{
    // Only a reference is kept, so the meters must outlive the hold.
    MeterPeakHold::MeterPeakHold (const PluginMeters& metersToRead) : meters (metersToRead)
    {
    }

    void MeterPeakHold::read()
    {
        for (int index = 0; index < numMeters; ++index)
            peaks[static_cast<size_t> (index)] = juce::jmax (peaks[static_cast<size_t> (index)], meters.getPeakLevelLinear (index));
    }

    float MeterPeakHold::getPeakLevelLinear (int index) const
    {
        return juce::isPositiveAndBelow (index, numMeters) ? peaks[static_cast<size_t> (index)] : 0.0f;
    }
}
