/*
 * Hands out a shared FFT of 2^order points from a table indexed by order, so 10 gives 1024 points.
 */
#include "ProcessTransform.h"

#include <array>
#include <mutex>

namespace dazeduv::host
{
    const juce::dsp::FFT& processTransform (int order)
    {
        static std::mutex mutex;
        static std::array<const juce::dsp::FFT*, 32> transforms {};

        jassert (order >= 0 && order < static_cast<int> (transforms.size()));
        // Held across both test and creation, so two threads cannot each make the same transform.
        const std::lock_guard<std::mutex> lock (mutex);
        auto& transform = transforms[static_cast<size_t> (order)];

        if (transform == nullptr)
            transform = new juce::dsp::FFT (order);

        return *transform;
    }
}
