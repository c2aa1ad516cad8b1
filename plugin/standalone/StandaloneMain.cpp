// The standalone application: the framework's window around the effect, with the command
// line of a Linux program, the audio system chosen before any device opens, and the user
// told when audio cannot play or stops.

#include "AudioDeviceLossWatch.h"
#include "AudioSystemChoice.h"
#include "CommandLine.h"
#include "QuitOnTerminationSignal.h"
#include "StandaloneOptions.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstring>
#include <iostream>

namespace dazeduv::standalone
{
    namespace
    {
        // The word the program uses for itself in terminal output: it prefixes messages on
        // standard error and the line printed by --version.
        constexpr const char* programName = "dazeduv";

        juce::PropertiesFile::Options settingsOptions()
        {
            // where the framework's own standalone kept them, so settings carry over
            juce::PropertiesFile::Options options;
            options.applicationName = JucePlugin_Name;
            // Together with the name above this makes the file name, which both manuals print as
            // Dazeduv.settings, so a change here needs one there.
            options.filenameSuffix = ".settings";
            options.folderName = "~/.config";
            return options;
        }

        // Does not wait for the answer, so it can be called while the application is still
        // starting. Callers that have already printed the message pass false, or it would appear
        // twice on standard error.
        void tellUser (const juce::String& message, bool toStandardError = true)
        {
            if (toStandardError)
                std::cerr << programName << ": " << message << std::endl;

            juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                              .withIconType (juce::MessageBoxIconType::WarningIcon)
                                              .withTitle (JucePlugin_Name)
                                              .withMessage (message)
                                              .withButton ("OK"),
                                          nullptr);
        }
    }

    // Owns the settings, the window and the two watchers. initialise creates them in the order
    // they depend on each other, and shutdown releases them explicitly instead of leaving that to
    // the destructor.
    class StandaloneApp : public juce::JUCEApplication
    {
    public:
        explicit StandaloneApp (juce::String requestedAudioSystem)
            : requestedType (std::move (requestedAudioSystem))
        {
            // Must come before the first getUserSettings call, which needs these parameters to
            // find the file and whose result initialise dereferences.
            settings.setStorageParameters (settingsOptions());
        }

        const juce::String getApplicationName() override { return JucePlugin_Name; }
        const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
        bool moreThanOneInstanceAllowed() override { return true; }
        void anotherInstanceStarted (const juce::String&) override {}

        void initialise (const juce::String&) override
        {
            // (first: a termination signal during the start, which opens the audio device
            // and can take a while, still saves the settings and quits cleanly once the
            // message loop runs)
            quitOnSignal = std::make_unique<QuitOnTerminationSignal> ([this] { systemRequestedQuit(); });

            auto* userSettings = settings.getUserSettings();
            // Kept beyond this call because the device manager may end up with something else; the
            // check at the end of initialise compares the two.
            const auto wantedType = chooseAudioSystem (*userSettings, requestedType);

            // The final false leaves ownership with the settings member, so that member must
            // outlive the window. The audio choice has to be in the settings by now, as the window
            // opens its device from them.
            window = std::make_unique<juce::StandaloneFilterWindow> (
                getApplicationName(),
                juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                userSettings, false);

            auto& deviceManager = window->getDeviceManager();
            // Needs the window's device manager, so it is created after the window and released
            // before it.
            lossWatch = std::make_unique<AudioDeviceLossWatch> (deviceManager, [this] (const juce::AudioIODevice& device)
            {
                offerAlsaAfterLoss (device);
            });

            window->setVisible (true);

            // The device pointer is null when nothing could be opened, so it is handed on without
            // being dereferenced here.
            if (const auto message = describeAudioStart (wantedType, deviceManager.getCurrentAudioDevice()); message.isNotEmpty())
                tellUser (message);
        }

        void shutdown() override
        {
            // The signal hook goes first, so that no further quit request reaches an application
            // being taken apart, and the loss watch goes before the device manager it was given.
            quitOnSignal = nullptr;
            lossWatch = nullptr;
            window = nullptr;
            // Saved last because the window still writes its position and the audio state into the
            // settings while it is destroyed.
            settings.saveIfNeeded();
        }

        void systemRequestedQuit() override
        {
            // The signal hook exists before the window does, hence the check. This only puts the
            // effect's state into the settings in memory; shutdown writes the file.
            if (window != nullptr)
                window->pluginHolder->savePluginState();

            // a message still on screen is closed first, then the quit asked again
            if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
                juce::Timer::callAfterDelay (100, [] {
                    // Looked up again after the 100 ms, as the application may be gone by then.
                    // The repeated call saves the state once more and reaches quit() when no modal
                    // component is left to cancel.
                    if (auto* app = juce::JUCEApplicationBase::getInstance())
                        app->systemRequestedQuit();
                });
            else
                quit();
        }

    private:
        /** Says the device stopped and, when JACK went away and ALSA has a device, offers
            to play through ALSA at once; the choice is the user's, as sound may come out
            of other speakers. */
        void offerAlsaAfterLoss (const juce::AudioIODevice& lostDevice)
        {
            const auto message = describeAudioLoss (lostDevice);
            // Printed here for both branches below, which is why tellUser gets false.
            std::cerr << programName << ": " << message << std::endl;

            // ALSA is scanned only when the lost device was a JACK one; losing an ALSA device
            // leads straight to the plain message.
            if (lostDevice.getTypeName() != "JACK" || ! hasDevices (window->getDeviceManager(), "ALSA"))
            {
                tellUser (message, false);
                return;
            }

            juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                              .withIconType (juce::MessageBoxIconType::WarningIcon)
                                              .withTitle (JucePlugin_Name)
                                              .withMessage (message)
                                              .withButton ("Use ALSA")
                                              .withButton ("Keep JACK"),
                                          [this] (int choice)
                                          {
                                              // The first button answers 1 and "Keep JACK" answers
                                              // 0, as does a dialog cancelled by
                                              // systemRequestedQuit. The window is tested again
                                              // because the answer can come long after the
                                              // question.
                                              if (choice == 1 && window != nullptr)
                                                  switchToAlsa();
                                          });
        }

        void switchToAlsa()
        {
            auto& deviceManager = window->getDeviceManager();
            // Passing true records ALSA as the user's own choice, so the device manager includes
            // it in the state it saves for the next start.
            deviceManager.setCurrentAudioDeviceType ("ALSA", true);
            const auto problem = describeAudioStart ("ALSA", deviceManager.getCurrentAudioDevice());

            // An empty text means that ALSA plays, so the else branch can use the current device
            // without a null check.
            if (problem.isNotEmpty())
                tellUser (problem);
            else
                std::cerr << programName << ": plays through the ALSA device \""
                          << deviceManager.getCurrentAudioDevice()->getName() << "\"" << std::endl;
        }

        // True when the type has at least one output or one input; a type the manager does not
        // know counts as having none.
        static bool hasDevices (juce::AudioDeviceManager& deviceManager, const juce::String& typeName)
        {
            for (auto* type : deviceManager.getAvailableDeviceTypes())
            {
                if (type->getTypeName() != typeName)
                    continue;

                // Device names can be asked for only after a scan, and a fresh one also notices
                // cards plugged in since the start.
                type->scanForDevices();
                return ! type->getDeviceNames (false).isEmpty() || ! type->getDeviceNames (true).isEmpty();
            }

            return false;
        }

        // The framework's type name, such as "JACK", not the word typed on the command line; empty
        // when the option was not given.
        juce::String requestedType;
        // Declared before the window, which keeps a pointer into it: members are destroyed in
        // reverse order.
        juce::ApplicationProperties settings;
        std::unique_ptr<juce::StandaloneFilterWindow> window;
        std::unique_ptr<AudioDeviceLossWatch> lossWatch;
        std::unique_ptr<QuitOnTerminationSignal> quitOnSignal;
    };

    namespace
    {
        // Carries the choice from main to juce_CreateApplication, which the framework calls
        // through a plain function pointer without arguments.
        juce::String requestedAudioSystem;
    }
}

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    // The framework takes ownership of the returned object and deletes it after shutdown.
    return new dazeduv::standalone::StandaloneApp (dazeduv::standalone::requestedAudioSystem);
}

// --help and --version answer before the framework starts, so they work without a display.
int main (int argc, char* argv[])
{
    using namespace dazeduv::standalone;

    juce::String unreadable;
    const auto arguments = commandLineArguments (argc, argv, unreadable);

    if (unreadable.isNotEmpty())
    {
        std::cerr << programName << ": " << unreadable << std::endl;
        return 1;
    }

    const auto options = parseStandaloneOptions (arguments);

    // Tested before the action, so "--help --bogus" prints the error and returns 1 although help
    // was already recorded.
    if (options.error.isNotEmpty())
    {
        std::cerr << programName << ": " << options.error << std::endl;
        return 1;
    }

    if (options.action == StandaloneOptions::Action::help)
    {
        std::cout << standaloneManual().helpText();
        return 0;
    }

    if (options.action == StandaloneOptions::Action::version)
    {
        std::cout << programName << " " << JucePlugin_VersionString << std::endl;
        return 0;
    }

    // Has to be set before runApplication, which creates the application object and thereby reads
    // it.
    requestedAudioSystem = options.audioSystem;
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return runApplication (argc, argv);
}
