// Settings a DAW puts in the LV2 plug-in's control ports while its transport is stopped,
// on the system's lilv, nothing of JUCE. An instance runs silence, the ports change, and
// the sound starts: at once as a bounce starts (the host free-wheeling), or after more
// silence played in real time. What comes out must be bit for bit what an instance
// restored from a session saved at those settings plays after the same silence, as
// reopening the session and bouncing again gives.
//   dazeduv-lv2-stopped-settings-check BUNDLE.lv2/
// Prints the largest difference of each case; exit code 0 when every case is identical.
#include "SessionHost.h"

#include <chrono>
#include <thread>

namespace
{
    using namespace dazeduv::lv2check;

    // long enough for a new stream's delay times to have arrived from nothing
    constexpr int silentBlocks = static_cast<int> (4.0 * sampleRate / blockSize);
    constexpr int playedBlocks = 200;

    // a longer tail with more of the delay, as a user set them, and more besides
    const std::vector<std::pair<const char*, float>> allSettings {
        { "flavour_reverb_tail", 9.0f }, { "flavour_delay_blend", 80.0f }, { "control_drive", 80.0f },
        { "thicken_width", 150.0f }, { "mix", 70.0f }, { "flavour_delay_repeats_type", 2.0f }, { "output_gain", -3.0f },
    };

    void setAll (Instance& instance, const std::vector<std::pair<const char*, float>>& settings)
    {
        for (const auto& [symbol, value] : settings)
            if (! instance.set (symbol, value))
                std::printf ("FAIL: no control port \"%s\"\n", symbol);
    }

    /** Silence as a host plays it in real time, or as fast as it can while free-wheeling. */
    void playSilence (Instance& instance, int blocks, bool realTime)
    {
        for (int b = 0; b < blocks; ++b)
        {
            instance.silence (1);

            if (realTime)
                std::this_thread::sleep_for (std::chrono::microseconds (static_cast<int> (1.0e6 * blockSize / sampleRate)));
        }
    }

    float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
    {
        if (a.size() != b.size())
            return INFINITY;

        auto largest = 0.0f;

        for (size_t i = 0; i < a.size(); ++i)
            largest = std::max (largest, std::abs (a[i] - b[i]));

        return largest;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s BUNDLE.lv2/\n", argv[0]);
        return 2;
    }

    Host host;

    if (! loadTheOnePlugin (host, argv[1]))
        return 2;

    // Free-wheeling, the sound starts in the block that brings the settings (a bounce: a
    // new tail is built on the spot). In real time it starts after a second and a half
    // more of silence, in which the plug-in's own message thread builds the new tail; or
    // two blocks later, with the settings a ramp would have glided into the sound.
    struct Case
    {
        const char* name;
        bool realTime;
        int silenceAfter;
        bool withTheTail;
    };

    const Case cases[] {
        { "free-wheeling, the sound at once", false, 0, true },
        { "real time, the sound after 1.5 s", true, static_cast<int> (1.5 * sampleRate / blockSize), true },
        { "real time, the sound after two blocks, the tail left", true, 2, false },
    };

    int failures = 0;

    for (const auto& c : cases)
    {
        auto settings = allSettings;

        if (! c.withTheTail)
            settings.erase (settings.begin());

        // the session a DAW would have saved at those settings
        LilvState* session = nullptr;
        {
            Instance saver (host);
            setAll (saver, settings);
            lilv_instance_activate (saver.instance);
            saver.silence (4);
            session = saver.save();
        }

        if (session == nullptr)
        {
            std::printf ("FAIL: the state does not save\n");
            return 1;
        }

        const auto freeWheeling = c.realTime ? 0.0f : 1.0f;

        Instance changed (host);
        changed.set ("freeWheeling", freeWheeling);
        lilv_instance_activate (changed.instance);
        playSilence (changed, silentBlocks, false);
        setAll (changed, settings);
        playSilence (changed, c.silenceAfter, c.realTime);
        const auto afterTheChange = changed.render (playedBlocks);

        Instance restored (host);
        restored.restore (session);
        restored.set ("freeWheeling", freeWheeling);
        lilv_instance_activate (restored.instance);
        playSilence (restored, silentBlocks + c.silenceAfter, false);
        const auto fromTheSession = restored.render (playedBlocks);
        lilv_state_free (session);

        const auto difference = largestDifference (afterTheChange, fromTheSession);
        std::printf ("%s: %s: settings made over silence, then played, against the restored session: largest difference %g\n",
                     difference == 0.0f ? "ok  " : "FAIL", c.name, static_cast<double> (difference));
        failures += difference == 0.0f ? 0 : 1;
    }

    return failures == 0 ? 0 : 1;
}
