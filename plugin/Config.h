#pragma once

#include <juce_core/juce_core.h>

namespace Config
{
    extern const juce::String PRODUCT_NAME;
    /** The build the window names at its foot. */
    extern const juce::String BUILD_STRING;

    namespace Constants
    {
        extern const juce::String MAIN_STATE_ID;
        extern const juce::String SCALE_FACTOR_ID;
    }
}
