#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace BufferMixing
{
    /** Adds source into destination, honouring the buffers' clear flags: a clear source
        adds nothing, and a clear destination takes a copy. */
    inline void addUnlessClear (juce::AudioBuffer<float>& destination, const juce::AudioBuffer<float>& source)
    {
        if (source.hasBeenCleared())
            return;

        const auto copy = destination.hasBeenCleared();

        for (int c = 0; c < destination.getNumChannels(); ++c)
        {
            if (copy)
                destination.copyFrom (c, 0, source, c, 0, destination.getNumSamples());
            else
                destination.addFrom (c, 0, source, c, 0, destination.getNumSamples());
        }
    }
}
