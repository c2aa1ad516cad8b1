// The standalone application's command line and what it tells the user about audio;
// the application itself is tested on a JACK server in tests/standalone/.

#include <standalone/AudioSystemChoice.h>
#include <standalone/StandaloneOptions.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace standalone_options_tests
{
using namespace dazeduv::standalone;

// Runs each row's arguments through parseStandaloneOptions and checks one of two things: a row
// with an error text needs only that text somewhere in options.error, while a row without one
// needs an empty error and an exact match of action and audio system.
TEST (StandaloneOptions, ReadsTheCommandLineOrSaysWhatIsWrong)
{
    using Action = StandaloneOptions::Action;

    struct Case
    {
        juce::StringArray arguments;
        Action action;
        // Compared exactly, so the rows also fix the spelling the parser hands on: "jack" on the
        // command line must come back as "JACK".
        juce::String audioSystem;
        juce::String error; // a part of the message, empty: none
    };

    // The value of --audio-system is tried both as an argument of its own and joined with an
    // equals sign. In the rows that expect an error, Action::run only fills the field, as the loop
    // never compares it.
    const Case cases[] {
        { {}, Action::run, {}, {} },
        { { "--audio-system", "jack" }, Action::run, "JACK", {} },
        { { "--audio-system=ALSA" }, Action::run, "ALSA", {} },
        { { "--help" }, Action::help, {}, {} },
        { { "-h" }, Action::help, {}, {} },
        { { "--version" }, Action::version, {}, {} },
        { { "--audio-system", "pulse" }, Action::run, {}, "'pulse' is not an audio system (jack or alsa)" },
        { { "--audio-system" }, Action::run, {}, "is not an audio system" },
        { { "--help=yes" }, Action::run, {}, "--help takes no value" },
        { { "--bogus" }, Action::run, {}, "unknown option '--bogus'" },
        { { "song.wav" }, Action::run, {}, "unexpected argument 'song.wav'" },
    };

    for (const auto& c : cases)
    {
        const auto options = parseStandaloneOptions (c.arguments);
        const auto context = c.arguments.joinIntoString (" ");

        // A rejected command line is judged by its message alone; the continue keeps action and
        // audioSystem out of the check.
        if (c.error.isNotEmpty())
        {
            EXPECT_TRUE (options.error.contains (c.error)) << context << ": " << options.error;
            continue;
        }

        EXPECT_TRUE (options.error.isEmpty()) << context << ": " << options.error;
        EXPECT_EQ (options.action, c.action) << context;
        EXPECT_EQ (options.audioSystem, c.audioSystem) << context;
    }
}

namespace
{
    // An audio device without hardware behind it: name, type and open state come from the
    // constructor, everything else is a fixed answer. Calling open(), close(), start() or stop()
    // changes nothing, so a test picks the state once, when it creates the stub.
    class StubDevice : public juce::AudioIODevice
    {
    public:
        StubDevice (const juce::String& deviceName, const juce::String& type, bool open)
            : AudioIODevice (deviceName, type), isOpenNow (open) {}

        juce::StringArray getOutputChannelNames() override { return { "1", "2" }; }
        juce::StringArray getInputChannelNames() override { return { "1", "2" }; }
        juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
        juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
        int getDefaultBufferSize() override { return 256; }
        juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
        void close() override {}
        bool isOpen() override { return isOpenNow; }
        void start (juce::AudioIODeviceCallback*) override {}
        void stop() override {}
        bool isPlaying() override { return isOpenNow; }
        juce::String getLastError() override { return {}; }
        int getCurrentBufferSizeSamples() override { return 256; }
        double getCurrentSampleRate() override { return 48000.0; }
        int getCurrentBitDepth() override { return 32; }
        // As a bit mask 3 is binary 11: channels 0 and 1 are active, matching the two channel
        // names above.
        juce::BigInteger getActiveOutputChannels() const override { return 3; }
        juce::BigInteger getActiveInputChannels() const override { return 3; }
        int getOutputLatencyInSamples() override { return 0; }
        int getInputLatencyInSamples() override { return 0; }

    private:
        bool isOpenNow;
    };
}

TEST (StandaloneAudio, SaysWhenItCannotPlayThroughWhatWasWanted)
{
    // closedCard has the same name and type as card, so only isOpen() and isPlaying() tell them
    // apart.
    StubDevice jack ("system", "JACK", true), card ("Card", "ALSA", true), closedCard ("Card", "ALSA", false);

    struct Case
    {
        juce::String wanted;
        // Not owned; it points to one of the stubs above, and null stands for having no device at
        // all.
        juce::AudioIODevice* device;
        juce::String says; // a part of the message, empty: says nothing
    };

    // The first three rows expect silence: the open device is of the wanted type, or no type was
    // asked for. A closed device must be reported like a missing one, as the last two rows show.
    const Case cases[] {
        { "JACK", &jack, {} },
        { "", &card, {} },
        { "ALSA", &card, {} },
        { "JACK", nullptr, "No JACK server is running: Dazeduv has no audio device open." },
        { "JACK", &card, "No JACK server is running: Dazeduv plays through the ALSA device \"Card\" for now." },
        { "ALSA", &jack, "No ALSA device could be opened (no sound card, or it is busy): Dazeduv plays through the JACK device" },
        { "", nullptr, "No audio device is open (no sound card, or it is busy)" },
        { "", &closedCard, "No audio device is open" },
    };

    for (const auto& c : cases)
    {
        const auto message = describeAudioStart (c.wanted, c.device);
        // Two rows pass no device, so the pointer is checked before its type name is read.
        const auto context = c.wanted + " / " + (c.device != nullptr ? c.device->getTypeName() : juce::String ("no device"));

        // Silence needs a branch of its own, because searching for an empty text would not show
        // that the message is empty.
        if (c.says.isEmpty())
            EXPECT_TRUE (message.isEmpty()) << context << ": " << message;
        else
            EXPECT_TRUE (message.contains (c.says)) << context << ": " << message;
    }

    // Only the opening words are fixed here. The JACK text speaks of the server, the other one
    // names the device.
    EXPECT_TRUE (describeAudioLoss (jack).startsWith ("The JACK server has stopped. Dazeduv keeps its settings"));
    EXPECT_TRUE (describeAudioLoss (card).startsWith ("The audio device \"Card\" has stopped."));
}

// With no JACK server (a server name no one runs), the saved choice stays as it was.
TEST (StandaloneAudio, AChoiceThatCannotRunLeavesTheSettingsAlone)
{
    ::setenv ("JACK_DEFAULT_SERVER", "dazeduv-no-such-server", 1);
    // firstStart stays empty, as on a start with nothing saved; the other two get a saved setup
    // each.
    juce::PropertySet firstStart, savedJack, savedAlsa;
    savedJack.setValue ("audioSetup", juce::parseXML (R"(<DEVICESETUP deviceType="JACK" audioOutputDeviceName="system"/>)").get());
    savedAlsa.setValue ("audioSetup", juce::parseXML (R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Card"/>)").get());
    // Taken before any call to chooseAudioSystem, so the comparisons below notice any rewriting of
    // the stored text.
    const auto savedJackText = savedJack.getValue ("audioSetup");
    const auto savedAlsaText = savedAlsa.getValue ("audioSetup");

    // With nothing saved and nothing asked for, the result is empty, and the next check makes sure
    // no setup was written along the way.
    EXPECT_EQ (chooseAudioSystem (firstStart, {}), juce::String()); // JACK was only a preference
    EXPECT_FALSE (firstStart.containsKey ("audioSetup"));

    // A saved JACK setup is still answered with "JACK" although no server can be reached.
    EXPECT_EQ (chooseAudioSystem (savedJack, {}), "JACK");
    EXPECT_EQ (savedJack.getValue ("audioSetup"), savedJackText);

    // The requested system wins over the saved one in the result, yet the stored setup must still
    // say ALSA.
    EXPECT_EQ (chooseAudioSystem (savedAlsa, "JACK"), "JACK");
    EXPECT_EQ (savedAlsa.getValue ("audioSetup"), savedAlsaText);
    ::unsetenv ("JACK_DEFAULT_SERVER");
}
} // namespace standalone_options_tests
