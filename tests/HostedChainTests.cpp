// The whole chain as a host hears it, through the built VST3 bundle.
#include "HostedTestSupport.h"

#include <BlockPlan.h>
#include <DemoSignal.h>
#include <ParameterIds.h>
#include <PluginLoader.h>
#include <Renderer.h>

#include <gtest/gtest.h>

namespace hosted_chain_tests
{
using namespace dazeduv::host;

namespace
{
    // Sample counts in the tests derive from this rate: 0.05 s, for example, is 2400 samples.
    constexpr double rate = 48000.0;

    using hostedtest::loadWith;

    /** Offline, so the reverb loads its tail at once: renders compare sample for sample. */
    juce::AudioBuffer<float> renderWith (std::initializer_list<std::pair<const char*, const char*>> settings,
                                         const juce::AudioBuffer<float>& input, int blockSize = 256)
    {
        auto plugin = loadWith (settings);
        RenderSettings render;
        // As many channels out as in, so that a render can be compared with its input channel by
        // channel.
        render.outputChannels = input.getNumChannels();
        render.sampleRate = rate;
        render.blocks = BlockPlan::fixed (blockSize);
        render.offline = true;
        // Qualified because the local settings object hides the function of the same name.
        return dazeduv::host::render (*plugin, input, render);
    }

    /** Renders silence until the tail has loaded and faded in, then the input, in one run. */
    juce::AudioBuffer<float> renderSettled (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input, bool offline)
    {
        const auto blockSize = 128;
        // Set before prepareToPlay, so the plug-in already knows the mode when it prepares.
        plugin.setNonRealtime (offline);
        plugin.setRateAndBufferSizeDetails (rate, blockSize);
        plugin.prepareToPlay (rate, blockSize);

        juce::MidiBuffer midi;
        auto run = [&] (juce::AudioBuffer<float>& buffer)
        {
            for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
            {
                // The block refers to the buffer's own samples, so the plug-in works in place and
                // the result ends up in the buffer. The last block may be short: 0.3 s is 14400
                // samples, or 112 blocks of 128 and one of 64.
                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                                juce::jmin (blockSize, buffer.getNumSamples() - start));
                plugin.processBlock (block, midi);
            }
        };

        juce::AudioBuffer<float> silence (2, static_cast<int> (0.3 * rate));

        // The first pass and the pause after it give the tail time to load; the second plays on so
        // that it can fade in.
        for (int pass = 0; pass < 2; ++pass)
        {
            // Cleared on each pass, as the run before has written the plug-in's output into it.
            silence.clear();
            run (silence);
            juce::Thread::sleep (400); // a realtime instance loads tails on its own message thread
        }

        // A copy, since processing overwrites it. There is no new prepareToPlay in between, so the
        // settled state carries over into this run.
        auto output = input;
        run (output);
        plugin.releaseResources();
        return output;
    }

    /** How far apart two renders are, in dB relative to the first one's level. */
    float differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
    {
        // Energies are summed over all channels, from the given sample on. A render at half the
        // level differs by a quarter of the energy, about -6 dB. The tiny constants keep the
        // logarithm finite: equal renders come out far below -200 dB. The second render must be at
        // least as large as the first, whose size sets the loops.
        double difference = 0.0, level = 0.0;

        for (int c = 0; c < a.getNumChannels(); ++c)
            for (int i = from; i < a.getNumSamples(); ++i)
            {
                const auto d = static_cast<double> (a.getSample (c, i)) - b.getSample (c, i);
                difference += d * d;
                level += static_cast<double> (a.getSample (c, i)) * a.getSample (c, i);
            }

        return static_cast<float> (10.0 * std::log10 ((difference + 1.0e-30) / (level + 1.0e-30)));
    }

    // Compares the stored bits, without tolerance: even 0.0 and -0.0 count as different. Both
    // buffers need the same size, and the start must not lie beyond their end.
    bool identicalFrom (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
    {
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (std::memcmp (a.getReadPointer (c) + from, b.getReadPointer (c) + from,
                             sizeof (float) * static_cast<size_t> (a.getNumSamples() - from)) != 0)
                return false;

        return true;
    }

    // Two seconds in stereo, 96000 samples per channel. The tests share it, so one that needs
    // another level works on a copy.
    const auto demo = makeDemoSignal (rate, 2.0, 2);
}

TEST (HostedChain, GlobalMixZeroPowerOffAndHostBypassGiveTheDryInput)
{
    // 0.035 s is 1680 samples; with one block of 256 on top, the comparison starts at sample 1936,
    // when the switch to dry is over.
    const auto fadeEnd = static_cast<int> (0.035 * rate) + 256;

    for (const auto& setting : { std::pair { "mix", "0" }, std::pair { "power", "Off" }, std::pair { "host_bypass", "On" } })
    {
        // The raised input gain makes anything left of the processed signal stand out against the
        // dry input.
        const auto output = renderWith ({ setting, { "input_gain", "+24" } }, demo);
        EXPECT_TRUE (identicalFrom (output, demo, fadeEnd)) << setting.first;
    }
}

TEST (HostedChain, EveryParameterIsHeard)
{
    // one change per parameter, away from the default, that the Parts say is audible
    const std::pair<const char*, const char*> changes[] {
        { "power", "Off" }, { "host_bypass", "On" }, { "input_gain", "-12" }, { "output_gain", "-6" }, { "mix", "50" },
        { "control_power", "Off" }, { "control_gain", "+12" }, { "control_locut", "800" }, { "control_hicut", "2000" },
        { "control_drive", "100" }, { "control_drive_type", "Mode3" }, { "control_mix", "100" }, { "control_chop", "0" },
        { "control_release", "500" }, { "thicken_power", "Off" }, { "thicken_gain", "+12" }, { "thicken_spread", "100" },
        { "thicken_diffuse", "100" }, { "thicken_tone", "0" }, { "thicken_width", "0" }, { "thicken_solo", "On" },
        { "flavour_power", "Off" }, { "flavour_gain", "+12" }, { "flavour_reverb_tail", "0.5s" }, { "flavour_detune", "100" },
        { "flavour_delay_repeats", "90" }, { "flavour_delay_repeats_type", "Mode3" }, { "flavour_delay_blend", "100" },
        { "flavour_tilt", "100" }, { "flavour_duck", "100" },
    };

    // the limiter only acts on a hot signal
    const auto reference = renderWith ({ { "output_gain", "+18" } }, demo);
    // More than -40 dB means that the two renders differ by over 1 percent in amplitude. The check
    // of the peak below shows that the reference was hot enough to say something about the
    // limiter.
    EXPECT_GT (differenceDb (reference, renderWith ({ { "output_gain", "+18" }, { "safety_limiter", "Off" } }, demo)), -40.0f)
        << "safety_limiter";
    EXPECT_GT (reference.getMagnitude (0, demo.getNumSamples()), 0.5f);

    const auto defaults = renderWith ({}, demo);

    // Each render gets a fresh instance with a single change, so a difference belongs to that one
    // parameter.
    for (const auto& [id, text] : changes)
        EXPECT_GT (differenceDb (defaults, renderWith ({ { id, text } }, demo)), -40.0f) << id << " = " << text;
}

TEST (HostedChain, SoloLeavesOnlyTheThickenBranch)
{
    const auto branchOnly = renderWith ({ { "thicken_solo", "On" }, { "control_power", "Off" }, { "flavour_power", "Off" },
                                          { "thicken_width", "0" }, { "safety_limiter", "Off" } }, demo);

    // the branch narrowed to mono: both channels equal once the main path has faded out
    const auto from = static_cast<int> (0.05 * rate);

    for (int i = from; i < demo.getNumSamples(); ++i)
        ASSERT_NEAR (branchOnly.getSample (0, i), branchOnly.getSample (1, i), 1e-6f) << i;

    // With the branch off, the solo stage is fully dry once its fade is over. (Flavour is
    // off as well: its reverb and echoes would remember the fade for seconds.)
    const auto soloWithoutThicken = renderWith ({ { "thicken_solo", "On" }, { "thicken_power", "Off" }, { "flavour_power", "Off" } }, demo);
    const auto thickenOff = renderWith ({ { "thicken_power", "Off" }, { "flavour_power", "Off" } }, demo);
    // Bit for bit, unlike the tolerance above: once the fade is over, soloing a branch that is off
    // must change nothing.
    EXPECT_TRUE (identicalFrom (soloWithoutThicken, thickenOff, from));
}

TEST (HostedChain, TheLimiterHoldsFullScale)
{
    auto hot = demo;
    // A factor of 8 is about 18 dB, on top of both gains at +24. The limiter keeps its default,
    // and the peak is taken from the first sample on, so the start of the render is held to the
    // limit as well.
    hot.applyGain (8.0f);
    const auto output = renderWith ({ { "input_gain", "+24" }, { "output_gain", "+24" }, { "mix", "100" } }, hot, 64);

    for (int c = 0; c < 2; ++c)
        EXPECT_LE (output.getMagnitude (c, 0, output.getNumSamples()), 1.0f);
}

TEST (HostedChain, AddsNoLatency)
{
    auto plugin = loadWith ({});
    EXPECT_EQ (plugin->getLatencySamples(), 0);

    // after the gain stages' start-up ramps, an impulse answers on its own sample
    const auto at = 24000;
    juce::AudioBuffer<float> impulse (2, 28000);
    impulse.clear();
    impulse.setSample (0, at, 0.5f);
    impulse.setSample (1, at, 0.5f);
    const auto output = renderWith ({}, impulse, 128);

    // Nothing may sound in the 1000 samples before the impulse; then the output must already
    // respond on the very sample of the impulse, which a chain that delayed its whole signal would
    // miss.
    EXPECT_LT (output.getMagnitude (0, at - 1000, 1000), 1.0e-6f);
    EXPECT_GT (std::abs (output.getSample (0, at)), 0.01f);
}

TEST (HostedChain, RendersAreDeterministicAlsoOffline)
{
    EXPECT_TRUE (identicalFrom (renderWith ({}, demo, 128), renderWith ({}, demo, 128), 0));

    // Compared only after the silent lead-in, since a real-time instance gets its tail later than
    // an offline one and the two would differ until then.
    const auto realtime = renderSettled (*loadWith ({}), demo, false);
    const auto offline = renderSettled (*loadWith ({}), demo, true);
    EXPECT_TRUE (identicalFrom (realtime, offline, 0));
}

TEST (HostedChain, ReportsTheTailAUserHears)
{
    // The plain case gives the reverb's default of 2.5 s. Full repeats never die away, hence
    // infinity, but with the delay blended out they are not heard and the reverb's 2.5 s count
    // again. The case with 66 passes of half a second comes to 33 s.
    const struct { std::initializer_list<std::pair<const char*, const char*>> settings; double seconds; } cases[] {
        { {}, 2.5 },
        { { { "flavour_reverb_tail", "5.0s" } }, 5.0 },
        { { { "flavour_power", "Off" } }, 0.0 },
        { { { "power", "Off" } }, 0.0 },
        { { { "flavour_delay_repeats", "100" } }, std::numeric_limits<double>::infinity() },
        // quarter notes at 120 bpm, 0.9 feedback: 66 passes to fall 60 dB
        { { { "flavour_delay_repeats", "90" }, { "flavour_delay_repeats_type", "Mode3" } }, 66 * 0.5 },
        { { { "flavour_delay_repeats", "100" }, { "flavour_delay_blend", "0" } }, 2.5 },
    };

    for (const auto& c : cases)
    {
        auto plugin = loadWith (c.settings);
        render (*plugin, demo, 2, rate, BlockPlan::fixed (512));
        plugin->prepareToPlay (rate, 512);
        // Infinity has its own check because the difference of two infinities is not a number. The
        // finite tails may be off by one sample at most.
        if (std::isinf (c.seconds))
            EXPECT_TRUE (std::isinf (plugin->getTailLengthSeconds()));
        else
            EXPECT_NEAR (plugin->getTailLengthSeconds(), c.seconds, 1.0 / rate);
        plugin->releaseResources();
    }
}
} // namespace hosted_chain_tests
