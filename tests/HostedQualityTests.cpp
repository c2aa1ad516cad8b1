// The drive's quality modes as a host meets them, through the built VST3 bundle: the
// delay it is told, dry paths in step with the wet one, and switching while audio runs.
#include "HostedTestSupport.h"
#include "ToneAnalysis.h"

#include <BlockPlan.h>
#include <DemoSignal.h>
#include <ParameterIds.h>
#include <PluginLoader.h>
#include <Renderer.h>

#include <gtest/gtest.h>

namespace hosted_quality_tests
{
using namespace dazeduv::host;

namespace
{
    const char* const qualities[] { "Normal", "High", "Ultra" };

    // every instance here may change its delay: each hears the last news before it goes
    hostedtest::Hosted loadQuality (std::initializer_list<std::pair<const char*, const char*>> settings)
    {
        return { hostedtest::loadWith (settings) };
    }

    juce::AudioBuffer<float> renderAt (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, double rate)
    {
        RenderSettings settings;
        settings.outputChannels = input.getNumChannels();
        settings.sampleRate = rate;
        settings.blocks = BlockPlan::fixed (128);
        settings.offline = true;
        return render (plugin, input, settings);
    }

    juce::AudioBuffer<float> impulseAt (int at, int length)
    {
        juce::AudioBuffer<float> impulse (2, length);
        impulse.clear();
        impulse.setSample (0, at, 0.5f);
        impulse.setSample (1, at, 0.5f);
        return impulse;
    }

    juce::AudioBuffer<float> tone (double hz, double rate, int length, float amplitude = 0.25f)
    {
        juce::AudioBuffer<float> buffer (2, length);

        for (int i = 0; i < length; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / rate)));

        return buffer;
    }

    /** The delay the host was told. The plug-in tells it from its own message thread, which
        reaches the host's through the host's message loop: the loop runs until the delay
        is what the quality leads one to expect (some, or none), or two seconds pass. */
    int toldLatency (juce::AudioPluginInstance& plugin, bool expectSome)
    {
        const auto end = juce::Time::getMillisecondCounter() + 2000;

        do
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        } while ((plugin.getLatencySamples() > 0) != expectSome && juce::Time::getMillisecondCounter() < end);

        return plugin.getLatencySamples();
    }

    double rmsFrom (const juce::AudioBuffer<float>& buffer, int from)
    {
        return buffer.getRMSLevel (0, from, buffer.getNumSamples() - from);
    }
}

TEST (HostedQuality, TheDelayTheHostIsToldIsTheDelayOfEveryPath)
{
    for (auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto* quality : qualities)
        {
            SCOPED_TRACE (juce::String (quality) + " at " + juce::String (rate));

            // the dry paths: the whole chain mixed out, switched off, bypassed by the host
            for (const auto& dry : { std::pair { "mix", "0" }, std::pair { "power", "Off" }, std::pair { "host_bypass", "On" } })
            {
                auto plugin = loadQuality ({ { "quality", quality }, dry });
                const auto at = static_cast<int> (0.5 * rate);
                const auto output = renderAt (*plugin, impulseAt (at, at + 4000), rate);
                const auto expectSome = juce::String (quality) != "Normal";
                const auto latency = toldLatency (*plugin, expectSome);

                EXPECT_EQ (latency > 0, expectSome);
                EXPECT_NEAR (output.getSample (0, at + latency), 0.5f, 1.0e-6f) << dry.first;
                EXPECT_LT (output.getMagnitude (0, at - 1000, 1000 + latency), 1.0e-6f) << dry.first;
            }

            // the wet path: the whole chain at the default preset lags Normal's by the same
            auto normal = loadQuality ({});
            auto plugin = loadQuality ({ { "quality", quality } });
            const auto input = makeDemoSignal (rate, 1.0, 2);
            const auto reference = renderAt (*normal, input, rate);
            const auto output = renderAt (*plugin, input, rate);
            const auto latency = toldLatency (*plugin, juce::String (quality) != "Normal");

            auto bestLag = -1;
            auto best = -1.0;

            for (int lag = 0; lag < 200; ++lag)
            {
                double sum = 0.0;

                for (int i = static_cast<int> (0.2 * rate); i < input.getNumSamples() - lag; ++i)
                    sum += static_cast<double> (reference.getSample (0, i)) * output.getSample (0, i + lag);

                if (sum > best)
                {
                    best = sum;
                    bestLag = lag;
                }
            }

            EXPECT_EQ (bestLag, latency);
        }
    }
}

TEST (HostedQuality, HalfMixesOfAToneShowNoCombFiltering)
{
    // A dry path out of step with the wet one by d samples would cancel tones at odd
    // multiples of rate / 2d: with the wet path some 45 samples late at 48 kHz, the first
    // notch would lie near 530 Hz. At no drive the curves barely colour a quiet tone, so
    // every quality's half mixes must keep Normal's level at every frequency.
    const auto rate = 48000.0;
    const std::initializer_list<std::pair<const char*, const char*>> mixes[] {
        { { "control_drive", "0" }, { "control_mix", "50" }, { "thicken_power", "Off" }, { "flavour_power", "Off" } },
        { { "control_drive", "0" }, { "mix", "50" }, { "control_mix", "100" }, { "flavour_power", "Off" } },
    };

    for (const auto& mix : mixes)
        for (auto hz : { 250.0, 530.0, 1000.0, 1600.0, 3000.0, 6000.0, 12000.0 })
        {
            const auto input = tone (hz, rate, static_cast<int> (0.6 * rate), 0.05f);
            auto normal = loadQuality (mix);
            const auto normalLevel = rmsFrom (renderAt (*normal, input, rate), static_cast<int> (0.3 * rate));

            for (const auto* quality : { "High", "Ultra" })
            {
                auto plugin = loadQuality (mix);
                setParameterFromText (*plugin, "quality", quality);
                const auto level = rmsFrom (renderAt (*plugin, input, rate), static_cast<int> (0.3 * rate));
                EXPECT_NEAR (juce::Decibels::gainToDecibels (level / normalLevel), 0.0, 0.25) << quality << " at " << hz << " Hz";
            }
        }
}

TEST (HostedQuality, SwitchingWhileAudioRunsFadesAroundTheJumpAndTellsTheHost)
{
    const auto rate = 48000.0;
    const auto blockSize = 128;
    auto plugin = loadQuality ({ { "control_drive", "20" } });
    plugin->setRateAndBufferSizeDetails (rate, blockSize);
    plugin->prepareToPlay (rate, blockSize);

    auto* quality = [&]() -> juce::AudioProcessorParameter*
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == "Quality")
                return p;

        return nullptr;
    }();
    ASSERT_NE (quality, nullptr);

    // a low tone: from one sample to the next it moves little, a cut or a jump much more
    auto signal = tone (110.0, rate, static_cast<int> (2.0 * rate), 0.5f);
    juce::MidiBuffer midi;
    auto steadyStep = 0.0f, switchingStep = 0.0f;
    const auto switchAt = static_cast<int> (1.0 * rate) / blockSize * blockSize;

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        if (start == switchAt)
            quality->setValue (1.0f); // Ultra, set as a host's automation does, on the audio thread

        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, blockSize);
        plugin->processBlock (block, midi);
    }

    // the steps around the switch against the steadiest of the two settled stretches
    // either side (the qualities' outputs differ a little in level)
    const auto around = static_cast<int> (0.05 * rate);
    auto afterStep = 0.0f;

    for (int i = static_cast<int> (0.5 * rate); i < signal.getNumSamples(); ++i)
    {
        const auto step = std::abs (signal.getSample (0, i) - signal.getSample (0, i - 1));
        auto& largest = i < switchAt ? steadyStep : i < switchAt + around ? switchingStep : afterStep;
        largest = std::max (largest, step);
    }

    steadyStep = std::max (steadyStep, afterStep);

    // the fades themselves steepen a step by at most a 480th of the level; the jump of a
    // 45-sample shift uncovered would be some 25 times the steady step
    EXPECT_LE (switchingStep, 1.5f * steadyStep);

    // the host hears of the new delay from the message thread soon after
    EXPECT_GT (toldLatency (*plugin, true), 0);

    quality->setValue (0.0f);
    juce::AudioBuffer<float> more (2, blockSize);
    more.clear();
    plugin->processBlock (more, midi);
    EXPECT_EQ (toldLatency (*plugin, false), 0);
    plugin->releaseResources();
}

TEST (HostedQuality, AliasesOfTheWholeControlModuleAtFullDrive)
{
    // as a user meets them: the whole Control module at full drive and full mix, Thicken
    // and Flavour off, a -6 dBFS tone; each quality, drive type and tone, Ultra within
    // the -50 dB the best quality promises, the harmonics that carry the sound within
    // 0.5 dB of Normal's
    const auto rate = toneanalysis::sampleRate;
    const auto from = static_cast<int> (0.5 * rate);

    for (const auto* type : { "Mode1", "Mode2", "Mode3" })
        for (auto hz : { 997.0, 4987.0, 10007.0 })
        {
            const auto input = tone (hz, rate, from + toneanalysis::fftSize, 0.5f);
            toneanalysis::ToneAnalysis normal;

            for (const auto* quality : qualities)
            {
                auto plugin = loadQuality ({ { "control_drive", "100" }, { "control_mix", "100" }, { "control_drive_type", type },
                                          { "thicken_power", "Off" }, { "flavour_power", "Off" }, { "quality", quality } });
                const auto output = renderAt (*plugin, input, rate);
                const auto result = toneanalysis::analyse (output.getReadPointer (0) + from, hz);

                if (juce::String (quality) == "Normal")
                    normal = result;

                std::printf ("%-6s %s %5.0f Hz: worst inharmonic %6.1f dB at %5.0f Hz\n", quality, type, hz, result.worstInharmonicDb, result.worstAt);

                // the harmonics that carry the sound keep Normal's levels; the faint ones
                // lie where Normal's own folding products do, and move with them
                auto largestShift = 0.0;

                for (size_t h = 0; h < result.harmonicsDb.size(); ++h)
                {
                    if (result.harmonicsDb[h] > -40.0)
                    {
                        EXPECT_NEAR (result.harmonicsDb[h], normal.harmonicsDb[h], 0.5) << quality << " " << type << " " << hz << " harmonic " << h + 2;
                        largestShift = std::max (largestShift, std::abs (result.harmonicsDb[h] - normal.harmonicsDb[h]));
                    }
                }

                std::printf ("       harmonics above -40 dB within %.2f dB of Normal's\n", largestShift);

                if (juce::String (quality) == "Ultra")
                {
                    EXPECT_LE (result.worstInharmonicDb, -50.0) << type << " " << hz;
                }
            }
        }
}

TEST (HostedQuality, TheLatencyIsKnownFromActivationBeforeTheFirstBlock)
{
    // a host that sets the quality, or restores a session at it, before it activates an
    // instance asks for the delay right after activating: before any block
    for (const auto* quality : { "High", "Ultra" })
    {
        SCOPED_TRACE (quality);
        hostedtest::Hosted set { hostedtest::load() };
        ASSERT_NE (set.plugin, nullptr);
        setParameterFromText (*set, "quality", quality);
        hostedtest::deliverPendingHostMessages(); // JUCE's host hands the value to the controller from its message loop
        set->prepareToPlay (48000.0, 512);
        const auto expected = set->getLatencySamples();
        EXPECT_GT (expected, 0);

        hostedtest::Hosted restored { hostedtest::load() };
        hostedtest::restore (*restored, hostedtest::hostStateOf (*set));
        restored->prepareToPlay (48000.0, 512);
        EXPECT_EQ (restored->getLatencySamples(), expected);

        set->releaseResources();
        restored->releaseResources();
    }
}
} // namespace hosted_quality_tests
