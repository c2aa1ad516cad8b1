/*
 * Offers JACK and ALSA on Linux; the type names in the table must match those createDeviceType
 * compares.
 */
#include "../AudioSystems.h"

namespace dazeduv::standalone
{
    const std::vector<AudioSystem>& audioSystems()
    {
        static const std::vector<AudioSystem> systems { { "jack", "JACK" }, { "alsa", "ALSA" } };
        return systems;
    }

    juce::String firstStartDeviceType()
    {
        // Only a preference: whether a server runs is not tested here.
        return "JACK";
    }

    std::unique_ptr<juce::AudioIODeviceType> createDeviceType (const juce::String& typeName)
    {
        if (typeName == "JACK")
            return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK());

        if (typeName == "ALSA")
            return std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());

        // Reached for any other name, so callers must expect null.
        return {};
    }
}
