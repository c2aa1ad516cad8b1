#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>

namespace dazeduv::standalone
{
    /** Tells the message thread when the device playing stops without the device manager
        having closed it: a JACK server that shuts down, a sound card that goes away. The
        device manager keeps such a device as its current one, closed, and says nothing. */
    class AudioDeviceLossWatch : private juce::AudioIODeviceCallback,
                                 private juce::AsyncUpdater
    {
    public:
        using Report = std::function<void (const juce::AudioIODevice& lostDevice)>;

        AudioDeviceLossWatch (juce::AudioDeviceManager& deviceManager, Report report);
        ~AudioDeviceLossWatch() override;

    private:
        void audioDeviceIOCallbackWithContext (const float* const*, int, float* const*, int, int,
                                               const juce::AudioIODeviceCallbackContext&) override {}
        void audioDeviceAboutToStart (juce::AudioIODevice*) override;
        void audioDeviceStopped() override;
        void audioDeviceError (const juce::String&) override;
        void handleAsyncUpdate() override;

        juce::AudioDeviceManager& deviceManager;
        Report report;
        juce::AudioIODevice* reportedDevice = nullptr; // message thread only
    };
}
