/*
 * Settles which audio system to start with and words the messages about how that went.
 * chooseAudioSystem() works on the saved settings, so it has to run before the device setup is
 * read from them; it may replace that setup with the default devices of another type. The type it
 * returns is the one describeAudioStart() can compare with the device that really opened, while
 * describeAudioLoss() needs only the device that stopped.
 */
#include "AudioSystemChoice.h"
#include "AudioSystems.h"

namespace dazeduv::standalone
{
    namespace
    {
        constexpr const char* settingsKey = "audioSetup"; // where the window keeps its device setup

        /** The type's default devices as a saved setup, or nothing when it has no device
            (for JACK: no server running). */
        std::unique_ptr<juce::XmlElement> defaultSetupFor (const juce::String& typeName)
        {
            auto type = createDeviceType (typeName);

            if (type == nullptr)
                return {};

            // The type lists its devices from the last scan, so the names below need this first.
            type->scanForDevices();
            const auto outputs = type->getDeviceNames (false);
            const auto inputs = type->getDeviceNames (true);

            if (outputs.isEmpty() && inputs.isEmpty())
                return {};

            auto setup = std::make_unique<juce::XmlElement> ("DEVICESETUP");
            setup->setAttribute ("deviceType", typeName);
            // A default index below zero becomes 0, and an empty list gives an empty name: a type
            // with outputs but no inputs still yields a setup, with no input device named.
            setup->setAttribute ("audioOutputDeviceName", outputs[juce::jmax (0, type->getDefaultDeviceIndex (false))]);
            setup->setAttribute ("audioInputDeviceName", inputs[juce::jmax (0, type->getDefaultDeviceIndex (true))]);
            return setup;
        }
    }

    juce::String chooseAudioSystem (juce::PropertySet& settings, const juce::String& requestedType)
    {
        const auto saved = settings.getXmlValue (settingsKey);
        const auto savedType = saved != nullptr ? saved->getStringAttribute ("deviceType") : juce::String();
        // A request wins over the saved type, and the first-start preference counts only when
        // nothing is saved.
        const auto wanted = requestedType.isNotEmpty() ? requestedType : saved == nullptr ? firstStartDeviceType() : savedType;

        // When the wanted type is already the saved one, the setup stays untouched and keeps the
        // user's own devices. It also stays when the wanted type has no devices, yet that type is
        // still returned, so the failure can be reported.
        if (wanted.isNotEmpty() && (wanted != savedType || saved == nullptr))
            if (const auto setup = defaultSetupFor (wanted))
                settings.setValue (settingsKey, setup.get());

        // at a first start the preference (JACK on Linux) was not the user's choice
        return requestedType.isNotEmpty() || saved != nullptr ? wanted : juce::String();
    }

    juce::String describeAudioStart (const juce::String& wantedType, juce::AudioIODevice* device)
    {
        const auto playing = device != nullptr && device->isOpen();
        const auto where = playing ? "plays through the " + device->getTypeName() + " device \"" + device->getName() + "\" for now"
                                   : juce::String ("has no audio device open");

        // A device of another type counts as a miss too: with JACK wanted and an ALSA device open,
        // the message names the ALSA device as playing for now.
        if (wantedType.isNotEmpty() && ! (playing && device->getTypeName() == wantedType))
        {
            if (wantedType == "JACK")
                return "No JACK server is running: Dazeduv " + where + ". Start the JACK server, then choose JACK "
                       "under Options, Audio/MIDI Settings, or start Dazeduv again.";

            return "No " + wantedType + " device could be opened (no sound card, or it is busy): Dazeduv " + where
                   + ". Choose one under Options, Audio/MIDI Settings.";
        }

        // Reached without a playing device only when no type was wanted, as any wanted type has
        // returned above.
        if (! playing)
            return "No audio device is open (no sound card, or it is busy): choose one under Options, "
                   "Audio/MIDI Settings.";

        // An empty text means there is nothing to tell the user.
        return {};
    }

    juce::String describeAudioLoss (const juce::AudioIODevice& device)
    {
        if (device.getTypeName() == "JACK")
            return "The JACK server has stopped. Dazeduv keeps its settings: start the server again and choose "
                   "JACK under Options, Audio/MIDI Settings, or choose another audio system there.";

        return "The audio device \"" + device.getName() + "\" has stopped. Dazeduv keeps its settings: when the "
               "device is back, choose it under Options, Audio/MIDI Settings, or choose another device there.";
    }
}
