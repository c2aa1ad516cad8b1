#include "Config.h"

namespace Config
{
    const juce::String PRODUCT_NAME { "Dazeduv" };
    const juce::String BUILD_STRING { "1.0.0-547r8a6" };

    namespace Constants
    {
        // formed from the product name so the two can never disagree
        const juce::String MAIN_STATE_ID { PRODUCT_NAME + "_state" };
        const juce::String SCALE_FACTOR_ID { "scale_fac_id" };
    }
}
