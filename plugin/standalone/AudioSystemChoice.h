#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

namespace dazeduv::standalone
{
    /** Settles which audio system the window opens, by writing the choice into the saved
        audio settings before the window's device manager reads them: the system asked for
        on the command line when it can run (its default devices, unless the settings
        already name that system), else what was saved; at the first start this system's
        preference (on Linux JACK, when a JACK server runs; on Windows the framework's
        default). A system that cannot run leaves the saved settings as they are.
        Returns the device type the user wants ("JACK", "ALSA", "Windows Audio"...;
        empty when nobody chose). */
    juce::String chooseAudioSystem (juce::PropertySet& settings, const juce::String& requestedType);

    /** What to tell the user once the window has opened its devices, or nothing when it
        plays through what was wanted. */
    juce::String describeAudioStart (const juce::String& wantedType, juce::AudioIODevice* device);

    /** What to tell the user when the device playing stops without being asked to. */
    juce::String describeAudioLoss (const juce::AudioIODevice& device);
}
