#pragma once

#include <juce_core/juce_core.h>

namespace TestPaths
{
    /** The VST3 bundle this build made (not the installed copy). */
    inline juce::File builtBundle() { return juce::File (DAZEDUV_TEST_BUNDLE); }

    /** The LV2 bundle this build made. */
    inline juce::File builtLv2Bundle() { return juce::File (DAZEDUV_TEST_LV2_BUNDLE); }

    /** The host tool this build made. */
    inline juce::File hostTool() { return juce::File (DAZEDUV_TEST_HOST_TOOL); }
}
