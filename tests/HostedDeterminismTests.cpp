// A reopened session sounds exactly as it did: through the built VST3 bundle, an
// instance renders in real-time mode as fast as it can straight after its set-up, its
// state is saved, and a new instance that restores the state and renders at once gives
// the same output to the last bit. Also across processes, through the host tool.
#include "HostedTestSupport.h"

#include <AudioFiles.h>
#include <DemoSignal.h>
#include <ParameterIds.h>
#include <Renderer.h>

#include <gtest/gtest.h>

namespace hosted_determinism_tests
{
using namespace dazeduv::host;

namespace
{
    using Settings = std::vector<std::pair<const char*, const char*>>;

    constexpr double rate = 48000.0;

    juce::AudioBuffer<float> renderAt (juce::AudioProcessor& plugin, const juce::AudioBuffer<float>& input, double sampleRate,
                                       BlockPlan blocks = BlockPlan::fixed (128))
    {
        RenderSettings settings;
        settings.outputChannels = input.getNumChannels();
        settings.sampleRate = sampleRate;
        settings.blocks = blocks;
        settings.offline = false; // a bounce a host does not declare: real-time mode, faster than real time
        return render (plugin, input, settings);
    }

    /** Where two renders first differ, and by how much at most; nothing when equal. */
    std::optional<std::string> difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return "different sizes";

        std::optional<int> first;
        auto largest = 0.0f;

        for (int c = 0; c < a.getNumChannels(); ++c)
        {
            for (int i = 0; i < a.getNumSamples(); ++i)
            {
                const auto d = std::abs (a.getSample (c, i) - b.getSample (c, i));

                if (d > 0.0f || std::memcmp (a.getReadPointer (c) + i, b.getReadPointer (c) + i, sizeof (float)) != 0)
                {
                    first = juce::jmin (first.value_or (i), i);
                    largest = juce::jmax (largest, d);
                }
            }
        }

        if (! first.has_value())
            return std::nullopt;

        return "first difference at sample " + std::to_string (*first) + ", largest " + std::to_string (largest);
    }

    struct Case
    {
        const char* name;
        Settings settings;

        /** What instance A plays before the render that is compared: each entry a
            sample rate it is prepared and played at for a moment. */
        std::vector<double> playedBefore;

        /** Instance B plays something else before it restores the session. */
        bool restoredIntoAPlayingInstance = false;
    };
}

TEST (HostedDeterminism, AReopenedSessionRendersBitForBitTheSame)
{
    const auto input = makeDemoSignal (rate, 3.0, 2);
    const auto shortInput = makeDemoSignal (44100.0, 0.5, 2);

    const Case cases[] {
        { "default preset", {}, {}, false },
        { "5-second tail, delay at full blend",
          { { "flavour_reverb_tail", "5.0s" }, { "flavour_delay_blend", "100%" }, { "flavour_detune", "80%" } }, {}, false },
        { "after a sample-rate change and back", {}, { rate, 44100.0 }, false },
        { "everything busy, restored into an instance that was playing",
          { { "flavour_reverb_tail", "4.0s" }, { "flavour_delay_blend", "100%" }, { "thicken_diffuse", "100%" },
            { "thicken_spread", "90%" }, { "control_drive", "90%" } },
          {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto a = hostedtest::load();
        ASSERT_NE (a, nullptr);

        for (const auto& [id, text] : c.settings)
            setParameterFromText (*a, id, text);

        for (auto before : c.playedBefore)
            renderAt (*a, juce::approximatelyEqual (before, rate) ? input : shortInput, before);

        const auto original = renderAt (*a, input, rate);
        const auto session = hostedtest::hostStateOf (*a);

        auto b = hostedtest::load();
        ASSERT_NE (b, nullptr);

        if (c.restoredIntoAPlayingInstance)
        {
            setParameterFromText (*b, "flavour_reverb_tail", "0.5s");
            renderAt (*b, shortInput, 44100.0);
        }

        hostedtest::restore (*b, session);
        const auto reopened = renderAt (*b, input, rate);

        EXPECT_GT (original.getMagnitude (0, 0, original.getNumSamples()), 0.1f);
        const auto found = difference (original, reopened);
        EXPECT_FALSE (found.has_value()) << *found;
    }
}

TEST (HostedDeterminism, SettingsMadeWhileStoppedSoundAsTheReopenedSession)
{
    // A host that was stopped changes settings and bounces at once: the bounce sounds as a
    // bounce of the session reopened at those settings, from its first sample.
    const Settings settings { { "flavour_reverb_tail", "4.5s" }, { "flavour_delay_blend", "80%" }, { "control_drive", "80%" },
                              { "mix", "70%" }, { "thicken_width", "150%" } };
    const auto silence = static_cast<int> (4.0 * rate);
    const auto demo = makeDemoSignal (rate, 1.5, 2);
    juce::AudioBuffer<float> input (2, silence + demo.getNumSamples());
    input.clear();

    for (int c = 0; c < 2; ++c)
        input.copyFrom (c, silence, demo, c, 0, demo.getNumSamples());

    RenderSettings bounce;
    bounce.sampleRate = rate;
    bounce.blocks = BlockPlan::fixed (256);
    bounce.offline = true;

    auto changed = hostedtest::load();
    ASSERT_NE (changed, nullptr);
    bounce.beforeBlock = [&] (juce::int64 position, int)
    {
        if (position == silence)
            for (const auto& [id, text] : settings)
                setParameterFromText (*changed, id, text);
    };
    const auto afterTheChange = render (*changed, input, bounce);

    auto saver = hostedtest::load();
    ASSERT_NE (saver, nullptr);

    for (const auto& [id, text] : settings)
        setParameterFromText (*saver, id, text);

    auto reopened = hostedtest::load();
    ASSERT_NE (reopened, nullptr);
    hostedtest::restore (*reopened, hostedtest::hostStateOf (*saver));
    bounce.beforeBlock = nullptr;
    const auto fromTheSession = render (*reopened, input, bounce);

    EXPECT_GT (fromTheSession.getMagnitude (0, silence, demo.getNumSamples()), 0.1f);
    const auto found = difference (afterTheChange, fromTheSession);
    EXPECT_FALSE (found.has_value()) << *found;
}

TEST (HostedDeterminism, TheHostToolRendersTheSameFileInRealTimeAfterARestoreAndOffline)
{
    const auto folder = juce::File::createTempFile ("determinism");
    ASSERT_TRUE (folder.createDirectory());
    const auto bundle = TestPaths::builtBundle().getFullPathName();

    auto renderWith = [&] (const juce::String& output, const juce::StringArray& extra)
    {
        juce::StringArray command { TestPaths::hostTool().getFullPathName(), "--plugin", bundle, "--seconds", "3",
                                    "--output", folder.getChildFile (output).getFullPathName() };
        command.addArray (extra);
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command));
        process.readAllProcessOutput();
        EXPECT_EQ (process.getExitCode(), 0u) << command.joinIntoString (" ");
        return readAudioFile (folder.getChildFile (output)).buffer;
    };

    // three processes, each with its own FFT plans
    const auto state = folder.getChildFile ("state.bin").getFullPathName();
    const auto first = renderWith ("first.wav", { "--save-state", state });
    const auto restored = renderWith ("restored.wav", { "--load-state", state });
    const auto offline = renderWith ("offline.wav", { "--offline" });

    EXPECT_FALSE (difference (first, restored).has_value()) << *difference (first, restored);
    EXPECT_FALSE (difference (first, offline).has_value()) << *difference (first, offline);
    folder.deleteRecursively();
}
} // namespace hosted_determinism_tests
