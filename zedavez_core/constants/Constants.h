/*
 * Declares strings defined once elsewhere, so that including files share them.
 */
#pragma once

namespace zedavez::Constants
{
    extern const juce::String COMPANY_NAME;
    extern const juce::String COMPANY_URL;
    extern const juce::String DEF_PRESET_NAME;
    extern const juce::String PRESET_EXTENSION;
}
