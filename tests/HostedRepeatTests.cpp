// Renders that repeat: a DAW keeps an instance running between bounces (LV2 hosts do not
// reset it), so playing a passage from the same song position must give the same audio
// whatever the instance processed before, once what it played earlier has died away.
// Through both built bundles, one preparation for the whole run, real-time mode and
// faster than real time, block sizes changing every block.
#include "HostedTestSupport.h"

#include <DemoSignal.h>
#include <ParameterIds.h>
#include <SteadyPlayHead.h>

#include <gtest/gtest.h>

namespace hosted_repeat_tests
{
using namespace dazeduv::host;

namespace
{
    constexpr double rate = 48000.0;

    /** An instance prepared once and then fed block after block, as a session plays. */
    struct RunningInstance
    {
        RunningInstance (const TestPaths::BundleFormat& format, std::initializer_list<std::pair<const char*, const char*>> settings)
        {
            juce::String error;
            plugin.plugin = loadPlugin (format.bundle(), error);

            if (plugin.plugin == nullptr)
                throw std::runtime_error (error.toStdString());

            plugin->setNonRealtime (false);
            plugin->setPlayHead (&playHead);
            plugin->prepareToPlay (rate, 512);

            for (const auto& [id, text] : settings)
                setParameterFromText (*plugin, id, text);
        }

        ~RunningInstance() { plugin->releaseResources(); }

        /** The transport stopped, silence in. */
        void idle (double seconds)
        {
            playHead.setPlaying (false);
            juce::AudioBuffer<float> silence (2, static_cast<int> (seconds * rate));
            silence.clear();
            run (silence, { 500, 37, 256, 480 });
        }

        /** The transport playing the input from a song position; what came out. */
        juce::AudioBuffer<float> play (juce::int64 from, const juce::AudioBuffer<float>& input)
        {
            playHead.setPlaying (true);
            playHead.moveTo (from);
            auto output = input;
            run (output, { 128, 441, 64, 512, 7, 300 });
            return output;
        }

        void run (juce::AudioBuffer<float>& audio, std::initializer_list<int> sizes)
        {
            juce::MidiBuffer midi;
            auto size = sizes.begin();

            for (int start = 0; start < audio.getNumSamples();)
            {
                const auto length = juce::jmin (*size, audio.getNumSamples() - start);
                juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
                plugin->processBlock (block, midi);
                start += length;

                if (playHead.isPlaying())
                    playHead.moveTo (playHead.getSamplePosition() + length);

                if (++size == sizes.end())
                    size = sizes.begin();
            }
        }

        hostedtest::Hosted plugin;
        SteadyPlayHead playHead { 97.0, rate };
    };

    /** Where two renders first differ and by how much at most, between two samples. */
    std::string difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0, int to = -1)
    {
        int first = -1;
        auto largest = 0.0f;
        to = to < 0 ? a.getNumSamples() : to;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = from; i < to; ++i)
                if (std::memcmp (a.getReadPointer (c) + i, b.getReadPointer (c) + i, sizeof (float)) != 0)
                {
                    first = first < 0 ? i : juce::jmin (first, i);
                    largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));
                }

        return first < 0 ? std::string() : "first difference at " + std::to_string (first / rate) + " s, largest " + std::to_string (largest);
    }

    struct Setting
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> parameters;
    };

    const Setting settings[] {
        { "default preset", {} },
        { "longest tail, delay at 80 %", { { "flavour_reverb_tail", "5.0s" }, { "flavour_delay_blend", "80%" } } },
    };
}

TEST (HostedRepeat, APassageRendersTheSameWhateverTheInstanceDidBefore)
{
    const auto input = makeDemoSignal (rate, 2.0, 2);

    for (const auto& format : TestPaths::builtBundles)
    {
        for (const auto& setting : settings)
        {
            for (const juce::int64 from : { juce::int64 { 0 }, juce::int64 { 1234567 } })
            {
                SCOPED_TRACE (std::string (format.name) + ", " + setting.name + ", from sample " + std::to_string (from));
                std::vector<juce::AudioBuffer<float>> renders;

                for (const auto idleSeconds : { 0.0, 1.0, 7.0 })
                {
                    RunningInstance instance (format, setting.parameters);
                    instance.idle (idleSeconds);
                    renders.push_back (instance.play (from, input));
                }

                EXPECT_GT (renders[0].getMagnitude (0, renders[0].getNumSamples()), 0.1f);
                EXPECT_EQ (difference (renders[0], renders[1]), "") << "after 1 s of silence";
                EXPECT_EQ (difference (renders[0], renders[2]), "") << "after 7 s of silence";
            }
        }
    }
}

TEST (HostedRepeat, PlayingAgainAfterEarlierMaterialHasDiedAwayRendersTheSame)
{
    const auto input = makeDemoSignal (rate, 2.0, 2);
    const auto other = makeDemoSignal (44100.0, 1.5, 2);

    for (const auto& format : TestPaths::builtBundles)
    {
        SCOPED_TRACE (format.name);
        RunningInstance fresh (format, {});
        const auto first = fresh.play (1000, input);

        // another passage, then long enough stopped for the longest tail and the repeats
        RunningInstance used (format, {});
        used.play (50000, other);
        used.idle (12.0);
        const auto again = used.play (1000, input);

        EXPECT_EQ (difference (first, again), "");
    }
}

TEST (HostedRepeat, ALoopPlaysItsSecondPassLikeItsFirstOnceTheFirstHasDiedAway)
{
    // a 7 s loop with music in its first 2 s and its last second: the jump back comes
    // while the music plays
    const auto seconds = [] (double s) { return static_cast<int> (s * rate); };
    auto pass = makeDemoSignal (rate, 7.0, 2);

    for (int c = 0; c < 2; ++c)
        pass.clear (c, seconds (2.0), seconds (4.0));

    for (const auto& format : TestPaths::builtBundles)
    {
        SCOPED_TRACE (format.name);
        RunningInstance instance (format, {});
        const auto first = instance.play (96000, pass);
        const auto second = instance.play (96000, pass);

        // once what the first pass left at its end has died away, the passes agree to far
        // below anything audible (what is left of it decays on below -120 dBFS)
        EXPECT_GT (first.getMagnitude (0, seconds (6.0), seconds (1.0)), 0.1f);
        auto largest = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = seconds (5.0); i < seconds (6.0); ++i)
                largest = juce::jmax (largest, std::abs (first.getSample (c, i) - second.getSample (c, i)));

        EXPECT_LT (largest, 1.0e-6f);
    }
}

TEST (HostedRepeat, ARestoredSessionPlaysAPassageAsTheSavedOneDid)
{
    const auto input = makeDemoSignal (rate, 2.0, 2);

    for (const auto& format : TestPaths::builtBundles)
    {
        SCOPED_TRACE (format.name);
        RunningInstance saved (format, { { "flavour_delay_blend", "80%" }, { "flavour_reverb_tail", "3.0s" } });
        saved.idle (0.5);
        const auto before = saved.play (777777, input);
        const auto session = hostedtest::hostStateOf (*saved.plugin);

        RunningInstance reopened (format, {});
        hostedtest::restore (*reopened.plugin, session);
        reopened.idle (3.0);
        EXPECT_EQ (difference (before, reopened.play (777777, input)), "");
    }
}
} // namespace hosted_repeat_tests
