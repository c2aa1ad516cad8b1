#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <vector>

namespace dazeduv::standalone
{
    /** An audio system the standalone application offers: its name on the command line
        and the framework's device type. */
    struct AudioSystem
    {
        const char* argument;
        const char* deviceType;
    };

    /** This system's audio systems, in the order the command line lists them (each
        system's version is in a folder of its own). */
    const std::vector<AudioSystem>& audioSystems();

    /** The device type a first start prefers (JACK on Linux, when its server runs), or
        nothing to take the framework's default. */
    juce::String firstStartDeviceType();

    /** A device type of this system, made to look for its devices; null for a type this
        system does not have. */
    std::unique_ptr<juce::AudioIODeviceType> createDeviceType (const juce::String& typeName);
}
