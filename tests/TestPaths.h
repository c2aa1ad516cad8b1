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

    /** One of the bundles, for tests that run through each. */
    struct BundleFormat
    {
        const char* name;
        juce::File (*bundle)();

        bool isLv2() const { return juce::String (name) == "LV2"; }
    };

    /** The bundles this system builds: the VST3 everywhere, the LV2 on Linux. */
   #if DAZEDUV_TEST_FORMATS_VST3_ONLY
    inline constexpr BundleFormat builtBundles[] { { "VST3", builtBundle } };
   #else
    inline constexpr BundleFormat builtBundles[] { { "VST3", builtBundle }, { "LV2", builtLv2Bundle } };
   #endif
}
