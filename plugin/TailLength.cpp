/*
 * Works out both ring times from plain parameter values and returns the longer, or the reverb's
 * alone when the delay's blend is zero or its mode is unknown.
 */
#include "TailLength.h"

#include "ParameterOperations.h"

namespace TailLength
{
    double seconds (int reverbTail, float delayBlend, float delayRepeats, int delayMode, float bpm)
    {
        // Tail 0 counts as 0.5 s and tail 3 as 2 s; an index out of range takes the nearest end.
        const auto reverbSeconds = 0.5 * (juce::jlimit (0, ReverbTails::numTails - 1, reverbTail) + 1);
        const auto mode = ParameterOperations::delayModeFor (static_cast<float> (delayMode));

        if (delayBlend <= 0.0f || ! mode.has_value())
            return reverbSeconds;

        const auto feedback = static_cast<double> (delayRepeats) / 100.0;

        if (feedback >= 1.0)
            return std::numeric_limits<double>::infinity();

        const auto echoSeconds = 0.001 * juce::jmax (SyncedDelay::noteLengthMs (mode->left, bpm),
                                                     SyncedDelay::noteLengthMs (mode->right, bpm));

        // each pass round the loop loses 20 log10 (feedback) dB
        const auto passes = feedback > 0.0 ? std::ceil (-60.0 / (20.0 * std::log10 (feedback))) : 1.0;
        // Repeats of 50 lose about 6.02 dB a pass, so 10 passes; with a 500 ms longer side that
        // makes 5 s.
        return juce::jmax (reverbSeconds, passes * echoSeconds);
    }
}
