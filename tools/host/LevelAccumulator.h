/*
 * Keeps a running level for a stream of samples: add takes one sample at a time, and rms can be
 * asked for at any point, as it derives its result from the sums without changing them.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace dazeduv::host
{
    /** Peak and RMS of the finite samples added; non-finite ones are only counted. */
    struct LevelAccumulator
    {
        void add (float sample) noexcept
        {
            if (! std::isfinite (sample))
            {
                ++nonFinite;
                return;
            }

            peak = juce::jmax (peak, std::abs (sample));
            /* Summed in double, so that small squares still count once the total has grown large. */
            sumOfSquares += static_cast<double> (sample) * sample;
            ++finite;
        }

        float rms() const noexcept { return finite > 0 ? static_cast<float> (std::sqrt (sumOfSquares / finite)) : 0.0f; }

        float peak = 0.0f;
        double sumOfSquares = 0.0;
        int finite = 0;
        int nonFinite = 0;
    };
}
