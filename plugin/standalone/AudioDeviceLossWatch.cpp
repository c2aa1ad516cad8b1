#include "AudioDeviceLossWatch.h"

namespace dazeduv::standalone
{
    AudioDeviceLossWatch::AudioDeviceLossWatch (juce::AudioDeviceManager& manager, Report reportToCall)
        : deviceManager (manager), report (std::move (reportToCall))
    {
        deviceManager.addAudioCallback (this);
    }

    AudioDeviceLossWatch::~AudioDeviceLossWatch()
    {
        deviceManager.removeAudioCallback (this);
        cancelPendingUpdate();
    }

    void AudioDeviceLossWatch::audioDeviceAboutToStart (juce::AudioIODevice*)
    {
        // a device started again (the same server back, or another device) may be lost again
        triggerAsyncUpdate();
    }

    // Called on whichever thread stops the device (the JACK client's own when the
    // server shuts down); the device manager is asked on the message thread.
    void AudioDeviceLossWatch::audioDeviceStopped()
    {
        triggerAsyncUpdate();
    }

    void AudioDeviceLossWatch::audioDeviceError (const juce::String&)
    {
        triggerAsyncUpdate();
    }

    void AudioDeviceLossWatch::handleAsyncUpdate()
    {
        auto* device = deviceManager.getCurrentAudioDevice();

        // The device clears its callback before it marks itself closed, so a device that
        // is still open but plays nothing while the manager keeps it is being lost too.
        // The manager's own stops and restarts happen on this thread and are over by now.
        if (device == nullptr || (device->isOpen() && device->isPlaying()))
        {
            reportedDevice = nullptr;
            return;
        }

        if (device != reportedDevice)
        {
            reportedDevice = device;
            report (*device);
        }
    }
}
