/*
 * Defines shared strings that are constructed during static initialisation, not at compile time.
 */
namespace zedavez::Constants
{
    const juce::String COMPANY_NAME { "Vadorud" };
    const juce::String COMPANY_URL { "https://www.vadorud.com" };
    const juce::String DEF_PRESET_NAME { "Default Preset" };
    const juce::String PRESET_EXTENSION { ".zere" };
}
