// The audio thread as hosts drive it, in the processor itself and through the built VST3
// and LV2 bundles: block sizes fixed from 1 to 4096 and changing every block, every layout, every
// parameter automated on the audio thread and beside it, sessions and presets restored
// while audio runs, power and bypass, and the first block after every preparation.
// Not one heap call on the audio thread; in the build with the real-time sanitizer, no
// heap call, lock, wait or system call either (a report ends the test).
#include "AllocationCounter.h"
#include "HeapCallCounting.h"
#include "AudioThreadDriver.h"
#include "HostedTestSupport.h"

#include <BinaryData.h>
#include <ParameterIds.h>
#include <PluginProcessor.h>

#include <gtest/gtest.h>

namespace realtime_safety_tests
{
namespace
{
    using AudioThreadDriver::Outcome;
    using AudioThreadDriver::Playback;

    enum class Target
    {
        processor,
        bundle,
        lv2Bundle
    };

    std::unique_ptr<juce::AudioProcessor> create (Target target)
    {
        if (target == Target::processor)
            return std::make_unique<zavida::ZavidaAudioProcessor>();

        if (target == Target::lv2Bundle)
        {
            juce::String error;
            auto plugin = dazeduv::host::loadPlugin (TestPaths::builtLv2Bundle(), error);
            EXPECT_NE (plugin, nullptr) << error;
            return plugin;
        }

        return hostedtest::load();
    }

    /** The LV2 plug-in offers hosts its stereo layout only. */
    bool offers (Target target, int inputs, int outputs)
    {
        return target != Target::lv2Bundle || (inputs == 2 && outputs == 2);
    }

    /** Host automation as the host's audio thread applies it before a block: the
        processor's own parameters change there; a hosted plug-in's values are queued
        for the block, as a VST3 host sends them. */
    void automate (juce::AudioProcessor& processor, Target target, int index, float normalised)
    {
        auto* parameter = processor.getParameters()[index];

        if (target == Target::processor)
            parameter->setValueNotifyingHost (normalised);
        else
            parameter->setValue (normalised);
    }

    juce::MemoryBlock stateWith (Target target, std::initializer_list<std::pair<const char*, const char*>> settings)
    {
        auto instance = create (target);

        for (const auto& [id, text] : settings)
            dazeduv::host::setParameterFromText (*instance, id, text);

        juce::MemoryBlock state;
        instance->getStateInformation (state);
        return state;
    }

    std::string describe (const Playback& run)
    {
        return std::to_string (run.inputs) + " -> " + std::to_string (run.outputs) + ", "
               + (run.changingSizes ? "1.." : "") + std::to_string (run.maximumBlock) + " samples at "
               + std::to_string (static_cast<int> (run.sampleRate)) + " Hz";
    }

    void expectNoHeapCalls (const Outcome& outcome, const Playback& run)
    {
        EXPECT_EQ (outcome.heapCalls, 0u) << describe (run) << ": " << outcome.heapCalls << " heap calls in "
                                          << outcome.blocks << " blocks, " << outcome.heapCallsInFirstBlock
                                          << " in the first, at most " << outcome.mostHeapCallsInABlock << " in one";
        EXPECT_EQ (outcome.heapCallsOfAutomation, 0u) << describe (run) << ": automation";
    }

    class RealtimeSafety : public ::testing::TestWithParam<Target>
    {
    protected:
        void SetUp() override
        {
            processor = create (GetParam());
            ASSERT_NE (processor, nullptr);
        }

        void TearDown() override
        {
            // automation may have changed the delay through the bundle
            if (GetParam() == Target::bundle)
                hostedtest::deliverPendingHostMessages();

            processor.reset();
        }

        /** A playback of this test's target: the processor's own processBlock is a
            real-time context; through the bundle, the framework's host side is not ours,
            and only calls from the bundle's code count. (Where a loaded library's heap
            calls cannot be seen, on Windows, the bundle is played for all the rest and
            the processor's playback, the same code linked in, answers for its heap.) */
        Playback playback() const
        {
            Playback run;

            if (GetParam() == Target::bundle)
                run.counting = { false, "/Dazeduv.so" };

            if (GetParam() == Target::lv2Bundle)
                run.counting = { false, "/libDazeduv.so" };

            return run;
        }

        std::unique_ptr<juce::AudioProcessor> processor;
    };

    std::string targetName (const ::testing::TestParamInfo<Target>& info)
    {
        return info.param == Target::processor ? "Processor" : info.param == Target::bundle ? "Bundle" : "Lv2Bundle";
    }
}

TEST_P (RealtimeSafety, EveryFixedBlockSizeAndLayoutFromTheFirstBlockOn)
{
    const struct { int inputs, outputs; } layouts[] { { 1, 1 }, { 2, 2 }, { 1, 2 } };

    for (const auto& layout : layouts)
    {
        if (! offers (GetParam(), layout.inputs, layout.outputs))
            continue;

        for (auto size : { 1, 2, 3, 16, 64, 100, 128, 256, 441, 512, 1000, 1024, 2048, 4096 })
        {
            Playback run = playback();
            run.inputs = layout.inputs;
            run.outputs = layout.outputs;
            run.maximumBlock = size;
            // past the first background job of every convolver, at least a few blocks
            run.numSamples = juce::jmax (6144, 3 * size);
            expectNoHeapCalls (AudioThreadDriver::play (*processor, run), run);
        }
    }
}

TEST_P (RealtimeSafety, BlockSizesThatChangeEveryBlock)
{
    for (auto maximum : { 64, 1024, 4096 })
    {
        for (const auto& [inputs, outputs] : { std::pair { 2, 2 }, std::pair { 1, 2 }, std::pair { 1, 1 } })
        {
            if (! offers (GetParam(), inputs, outputs))
                continue;

            Playback run = playback();
            run.inputs = inputs;
            run.outputs = outputs;
            run.maximumBlock = maximum;
            run.changingSizes = true;
            run.numSamples = 48000;
            run.seed = maximum + inputs;
            expectNoHeapCalls (AudioThreadDriver::play (*processor, run), run);
        }
    }
}

TEST_P (RealtimeSafety, EveryParameterAutomatedOnTheAudioThreadAndFromAnotherThread)
{
    const auto numParameters = processor->getParameters().size();
    ASSERT_EQ (numParameters, 32);

    std::atomic<bool> running { true };
    std::thread hostThread ([&]
    {
        juce::Random random (99);

        for (int i = 0; running; ++i)
        {
            processor->getParameters()[i % numParameters]->setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    Playback run = playback();
    run.maximumBlock = 256;
    run.changingSizes = true;
    run.numSamples = 4 * 48000;
    run.beforeBlock = [&] (int block, juce::Random& random)
    {
        // every parameter, the tail choice, power and bypass included, round and round
        for (int k = 0; k < 3; ++k)
            automate (*processor, GetParam(), (3 * block + k) % numParameters, random.nextFloat());
    };

    const auto outcome = AudioThreadDriver::play (*processor, run);
    running = false;
    hostThread.join();
    expectNoHeapCalls (outcome, run);
}

TEST_P (RealtimeSafety, SessionsAndPresetsRestoredWhileAudioRuns)
{
    const juce::MemoryBlock states[] {
        stateWith (GetParam(), { { "flavour_reverb_tail", "5.0s" }, { "flavour_delay_blend", "100" }, { "control_drive", "80" } }),
        stateWith (GetParam(), { { "flavour_reverb_tail", "0.5s" }, { "thicken_diffuse", "100" }, { "power", "Off" } }),
        stateWith (GetParam(), { { "flavour_reverb_tail", "2.5s" }, { "host_bypass", "On" } })
    };

    auto* inProcess = dynamic_cast<zavida::ZavidaAudioProcessor*> (processor.get());
    std::atomic<int> restored { 0 };

    Playback run = playback();
    run.maximumBlock = 128;
    run.numSamples = 2 * 48000;
    run.realTime = true;
    run.meanwhile = [&]
    {
        // the window's preset browser in the processor itself, a host's session restore in both
        if (inProcess != nullptr && restored % 4 == 3)
            inProcess->getPresetManager().loadPreset (BinaryData::Default_Preset_zere,
                                                      static_cast<size_t> (BinaryData::Default_Preset_zereSize));
        else
            processor->setStateInformation (states[restored % 3].getData(), static_cast<int> (states[restored % 3].getSize()));

        ++restored;
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
    };
    run.playOnUntil = [&] { return restored.load() > 20; };

    expectNoHeapCalls (AudioThreadDriver::play (*processor, run), run);
    EXPECT_GT (restored.load(), 20);
}

TEST_P (RealtimeSafety, PowerAndBypassToggledWhileAudioRuns)
{
    const auto ids = dazeduv::host::parameterTextIds (*processor);
    const auto power = ids.indexOf ("power");
    const auto bypass = ids.indexOf ("host_bypass");
    ASSERT_GE (power, 0);
    ASSERT_GE (bypass, 0);

    Playback run = playback();
    run.maximumBlock = 64;
    run.numSamples = 2 * 48000;
    run.beforeBlock = [&] (int block, juce::Random&)
    {
        // a switch every 40 ms or so: fades run their course and are cut short
        if (block % 30 == 0)
            automate (*processor, GetParam(), (block / 30) % 2 == 0 ? power : bypass, (block / 60) % 2 == 0 ? 0.0f : 1.0f);
    };

    expectNoHeapCalls (AudioThreadDriver::play (*processor, run), run);
}

TEST_P (RealtimeSafety, TheFirstBlockAfterEveryPreparation)
{
    const struct { double rate; int block; int inputs, outputs; } preparations[] {
        { 48000.0, 512, 2, 2 }, { 44100.0, 64, 2, 2 }, { 96000.0, 1024, 1, 2 }, { 48000.0, 1, 1, 1 },
        { 192000.0, 4096, 2, 2 }, { 22050.0, 100, 2, 2 }, { 48000.0, 512, 2, 2 }
    };

    for (const auto& preparation : preparations)
    {
        if (! offers (GetParam(), preparation.inputs, preparation.outputs))
            continue;

        Playback run = playback();
        run.sampleRate = preparation.rate;
        run.maximumBlock = preparation.block;
        run.inputs = preparation.inputs;
        run.outputs = preparation.outputs;
        run.numSamples = juce::jmax (4 * preparation.block, 4096);
        const auto outcome = AudioThreadDriver::play (*processor, run);
        EXPECT_EQ (outcome.heapCallsInFirstBlock, 0u) << describe (run);
        expectNoHeapCalls (outcome, run);
    }
}

// the bundles this system builds, as hosts load them
const Target targets[] {
    Target::processor, Target::bundle,
   #if ! DAZEDUV_TEST_FORMATS_VST3_ONLY
    Target::lv2Bundle,
   #endif
};

INSTANTIATE_TEST_SUITE_P (, RealtimeSafety, ::testing::ValuesIn (targets), targetName);

TEST (AllocationCounter, SeesTheWholeMallocFamilyAndOperatorNew)
{
    if (! ScopedAllocationCounter::countsHeapCalls())
        GTEST_SKIP() << "the real-time sanitizer counts here";

    auto calls = heapcalls::everyHeapFunction();
    calls.emplace_back ("new and delete", [] { delete new volatile int (1); });

    for (const auto& [name, call] : calls)
    {
        const ScopedAllocationCounter counter;
        call();
        EXPECT_EQ (counter.getCount(), 2u) << name;
    }
}

TEST (AllocationCounter, InTheSanitizerBuildAHeapCallInTheScopeEndsTheTest)
{
    if (ScopedAllocationCounter::countsHeapCalls())
        GTEST_SKIP() << "only the build with the real-time sanitizer stops here";

    static void* (*volatile mallocCall) (size_t) = std::malloc;
    static void (*volatile freeCall) (void*) = std::free;

    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_DEATH ({
        const ScopedAllocationCounter counter;
        freeCall (mallocCall (16));
    }, "RealtimeSanitizer");
}
} // namespace realtime_safety_tests
