/*
 * Offers Windows Audio and DirectSound on Windows; the type names in the table must match those
 * createDeviceType compares.
 */
#include "../AudioSystems.h"

namespace dazeduv::standalone
{
    const std::vector<AudioSystem>& audioSystems()
    {
        static const std::vector<AudioSystem> systems { { "wasapi", "Windows Audio" }, { "directsound", "DirectSound" } };
        return systems;
    }

    juce::String firstStartDeviceType()
    {
        // Empty means no preference, which leaves the first start to the framework's default.
        return {};
    }

    std::unique_ptr<juce::AudioIODeviceType> createDeviceType (const juce::String& typeName)
    {
        // This name belongs to shared mode, in which other programs can keep playing.
        if (typeName == "Windows Audio")
            return std::unique_ptr<juce::AudioIODeviceType> (
                juce::AudioIODeviceType::createAudioIODeviceType_WASAPI (juce::WASAPIDeviceMode::shared));

        if (typeName == "DirectSound")
            return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_DirectSound());

        return {};
    }
}
