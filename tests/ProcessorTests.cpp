// The processor as its own classes see it: layouts, the audio callback's routing,
// the power switches, state and the absence of allocations on the audio thread.
#include "AllocationCounter.h"

#include <PluginProcessor.h>
#include <gtest/gtest.h>

#include <thread>

namespace processor_tests
{
using zavida::ZavidaAudioProcessor;
using Layout = juce::AudioProcessor::BusesLayout;

namespace
{
    // One bus each way. A disabled set still adds its bus, with no channels, which is how the
    // cases without input or output are built.
    Layout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
    {
        Layout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }

    // The same seed gives the same samples, so a block can be rebuilt at will. nextFloat stays
    // below 1, which puts the values from -1 up to but not including 1, and one generator runs on
    // through the channels, so they differ from each other.
    juce::AudioBuffer<float> noise (int channels, int samples, int seed)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        juce::Random random (seed);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

        return buffer;
    }

    // Compares bits, not values: 0.0 and -0.0 count as different, which a float comparison would
    // miss. The length comes from a, so b must have at least as many samples, and both must have
    // the channel.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
    {
        return std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                            sizeof (float) * static_cast<size_t> (a.getNumSamples())) == 0;
    }
}

TEST (Processor, AcceptsExactlyMonoStereoAndMonoToStereo)
{
    ZavidaAudioProcessor processor;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();
    const auto disabled = juce::AudioChannelSet::disabled();

    // Mono to stereo is the one accepted pair whose sides differ. Six discrete channels stand
    // beside 5.1 because they are another set with the same channel count.
    const struct { juce::AudioChannelSet in, out; bool accepted; } cases[] {
        { mono, mono, true },
        { stereo, stereo, true },
        { mono, stereo, true },
        { stereo, mono, false },
        { stereo, disabled, false },
        { disabled, disabled, false },
        { disabled, stereo, false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1(), false },
        { juce::AudioChannelSet::discreteChannels (6), juce::AudioChannelSet::discreteChannels (6), false },
        { juce::AudioChannelSet::discreteChannels (6), stereo, false },
    };

    // EXPECT rather than ASSERT, so one wrong answer doesn't hide the pairs after it, and the
    // descriptions name the pair that failed.
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (Processor, MonoInputFeedsBothOutputChannelsAndExtraChannelsAreSilenced)
{
    // with the power off the chain fades to its dry input, which shows the routing alone
    ZavidaAudioProcessor processor;
    processor.getParameterManager().setValue ("power", 0.0f);
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    processor.prepareToPlay (44100.0, 128);
    juce::MidiBuffer midi;

    // 20 blocks of 128 samples are 2560, about 58 ms at 44.1 kHz, for the fade to end. The
    // comparison below is bit for bit, so any rest of the fade would fail it.
    for (int block = 0; block < 20; ++block)
    {
        auto fade = noise (2, 128, block);
        processor.processBlock (fade, midi);
    }

    // Both channels get different noise although the input is mono. If channel 1 were left as it
    // came, it would not match input channel 0 below.
    auto buffer = noise (2, 128, 1);
    // A deep copy, needed because processBlock writes its output over its input.
    const auto input = buffer;
    processor.processBlock (buffer, midi);

    EXPECT_TRUE (identical (buffer, input, 0));
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (1), input.getReadPointer (0), sizeof (float) * 128), 0);

    ASSERT_TRUE (processor.setBusesLayout (layoutOf (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    // One channel more than the stereo layout has, filled with noise so that silence in it can
    // only come from the processor.
    auto wide = noise (3, 64, 2);
    const auto wideInput = wide;
    processor.processBlock (wide, midi);

    EXPECT_TRUE (identical (wide, wideInput, 0));
    EXPECT_TRUE (identical (wide, wideInput, 1));
    // The magnitude is the largest absolute sample, so exactly zero means that each of the 64
    // samples was cleared.
    EXPECT_EQ (wide.getMagnitude (2, 0, 64), 0.0f);
}

TEST (Processor, BypassedBlocksComeBackUntouched)
{
    ZavidaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto buffer = noise (2, 64, 3);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    EXPECT_TRUE (identical (buffer, input, 0));
    EXPECT_TRUE (identical (buffer, input, 1));

    // in a quality with a delay, bypassed blocks keep it: the input, that much later
    processor.getParameterManager().setValue ("quality", 2.0f);
    // The index passed here is the plain value just given to "quality", so the two must change
    // together.
    const auto latency = processor.getEffect().getLatencySamples (2);
    // With no delay the rest would only repeat the check above, so the test stops here instead of
    // passing without proof.
    ASSERT_GT (latency, 0);
    auto first = noise (2, 64, 4);
    auto second = noise (2, 64, 5);
    const auto firstInput = first;
    processor.processBlockBypassed (first, midi);
    processor.processBlockBypassed (second, midi);

    for (int i = latency; i < 128; ++i)
        ASSERT_EQ ((i < 64 ? first : second).getSample (1, i % 64), firstInput.getSample (1, i - latency)) << i;
}

TEST (Processor, ChainRunsOnlyWithPowerOnAndNoHostBypass)
{
    ZavidaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 32);
    auto& parameters = processor.getParameterManager();
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;

    // The last case repeats the first, after three with the chain off, to show that it comes back
    // on and isn't merely on at the start.
    const struct { float power, bypass; bool on; } cases[] {
        { 1.0f, 0.0f, true }, { 0.0f, 0.0f, false }, { 1.0f, 1.0f, false }, { 0.0f, 1.0f, false }, { 1.0f, 0.0f, true },
    };

    for (const auto& c : cases)
    {
        parameters.setValue ("power", c.power);
        parameters.setValue ("host_bypass", c.bypass);
        // The switch is read only after a block has run, so the answer reflects what the callback
        // made of the two parameters.
        processor.processBlock (buffer, midi);
        EXPECT_EQ (processor.isChainSwitchedOn(), c.on) << "power " << c.power << " bypass " << c.bypass;
    }

    // Compares pointers: the host must get the very parameter the chain listens to, not another
    // with the same value.
    EXPECT_EQ (processor.getBypassParameter(), parameters.getParam ("host_bypass"));
}

TEST (Processor, ProcessBlockAllocatesNothingFromTheFirstBlockOn)
{
    ZavidaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& parameters = processor.getParameterManager();
    auto buffer = noise (2, 512, 4);
    juce::MidiBuffer midi;

    {
        // The extra scope ends this counter before the loop starts its own. It is created after
        // the preparation, whose allocations are allowed.
        const ScopedAllocationCounter first;
        processor.processBlock (buffer, midi);
        ASSERT_EQ (first.getCount(), 0u) << "the first block after preparation";
    }

    for (int block = 0; block < 50; ++block)
    {
        // The settings move before the counter exists, so what setting them costs isn't counted,
        // only what processBlock does with them. At block 49 drive is 49, mix 51 and the
        // normalised hicut 0.98.
        parameters.setValue ("control_drive", static_cast<float> (block));
        parameters.setValue ("mix", static_cast<float> (100 - block));
        parameters.setNormValue ("control_hicut", static_cast<float> (block) / 50.0f);

        const ScopedAllocationCounter allocations;
        processor.processBlock (buffer, midi);
        ASSERT_EQ (allocations.getCount(), 0u) << "block " << block;
    }
}

TEST (Processor, StateTreeHasTheProductTypeAndNoEditorScale)
{
    ZavidaAudioProcessor processor;
    const auto& state = processor.getParameterManager().getState();

    EXPECT_EQ (state.getType().toString(), "Dazeduv_state");
    EXPECT_EQ (Config::Constants::SCALE_FACTOR_ID, "scale_fac_id");
    // Looks at the root tree's own properties only; a child tree holding the scale would not be
    // noticed.
    EXPECT_FALSE (state.hasProperty (juce::Identifier (Config::Constants::SCALE_FACTOR_ID)));
}

TEST (Processor, MeterReadOutsAreSilentBeforeTheChainExists)
{
    // prepareToPlay is left out on purpose for this check: the read-outs must answer 0 for each
    // index asked, the decibel ones too, rather than need a prepared chain.
    ZavidaAudioProcessor processor;

    for (int index = 0; index < 10; ++index)
    {
        EXPECT_EQ (processor.getPeakLevelLinear (index), 0.0f);
        EXPECT_EQ (processor.getGainReductionDb (index), 0.0f);
        EXPECT_EQ (processor.getRmsLevelDb (index), 0.0f);
    }
}

TEST (Processor, BrokenStateBlobsChangeNothing)
{
    ZavidaAudioProcessor processor;
    auto& parameters = processor.getParameterManager();
    parameters.setValue ("control_drive", 80.0f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // Two cut-off copies of a valid state, an empty block, and text. The 26 is the text's length
    // without its terminating zero.
    const std::vector<juce::MemoryBlock> broken {
        juce::MemoryBlock (state.getData(), state.getSize() / 2),
        juce::MemoryBlock (state.getData(), 3),
        juce::MemoryBlock (),
        juce::MemoryBlock ("garbage that is not a tree", 26),
    };

    for (const auto& blob : broken)
    {
        ZavidaAudioProcessor other;
        // A fresh instance per blob, so none inherits another's damage. 10 differs from the 80
        // inside the saved state, so a value taken from a truncated copy would show.
        other.getParameterManager().setValue ("control_drive", 10.0f);
        other.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_FLOAT_EQ (other.getParameterManager().getValue ("control_drive"), 10.0f) << blob.getSize();
    }

    // The counterpart: the whole blob does restore 80, so the refusals above are due to the damage
    // and not to a state that never held the value.
    ZavidaAudioProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_FLOAT_EQ (restored.getParameterManager().getValue ("control_drive"), 80.0f);
}

TEST (Processor, PreparationsRestoresAndPresetLoadsReturnWithTheirTailInPlace)
{
    // the embedded default preset's tail, and another one for the state and preset to carry
    ZavidaAudioProcessor processor;
    auto& parameters = processor.getParameterManager();
    auto& flavour = processor.getEffect().flavourModule;
    const auto defaultTail = static_cast<int> (parameters.getValue ("flavour_reverb_tail"));
    processor.prepareToPlay (48000.0, 256);
    EXPECT_EQ (flavour.getLoadedTail(), defaultTail) << "preparation";

    // Different from the default and still within 0 to 9: a default of 8 gives 1.
    const auto otherTail = (defaultTail + 3) % 10;
    // a session is a preset stream: the current preset's metadata, then the state
    juce::MemoryBlock session;
    {
        // Saved from a separate instance, so the processor under test hasn't loaded the other tail
        // before the first case.
        ZavidaAudioProcessor source;
        source.getParameterManager().setValue ("flavour_reverb_tail", static_cast<float> (otherTail));
        source.getStateInformation (session);
    }

    const auto& preset = session;

    const struct { const char* what; bool fromAnotherThread; bool asPreset; } cases[] {
        { "session restored on the message thread", false, false },
        { "session restored on a host thread", true, false },
        { "preset loaded on the message thread", false, true },
        { "preset loaded on another thread", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Back to the default before each case. Otherwise the tail left by the case before would
        // satisfy the final check even if this restore loaded nothing.
        parameters.setValue ("flavour_reverb_tail", static_cast<float> (defaultTail));
        ASSERT_EQ (flavour.getLoadedTail(), defaultTail);

        const auto restore = [&]
        {
            if (c.asPreset)
                processor.getPresetManager().loadPreset (preset.getData(), preset.getSize());
            else
                processor.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
        };

        // While join blocks this thread no messages are dispatched, so a restore on the other
        // thread has to finish its tail without them. The join also keeps the lambda's references
        // valid.
        if (c.fromAnotherThread)
            std::thread (restore).join();
        else
            restore();

        EXPECT_EQ (flavour.getLoadedTail(), otherTail) << "on return";
    }
}

TEST (Processor, ATailChosenOnTheAudioThreadIsLoadedOffItAndTheLastChoiceWins)
{
    ZavidaAudioProcessor processor;
    auto& flavour = processor.getEffect().flavourModule;
    processor.prepareToPlay (48000.0, 256);
    auto* tail = processor.getParameterManager().getParam ("flavour_reverb_tail");
    juce::MidiBuffer midi;

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();

        // a host sweeping the choice between blocks: nothing is built here
        for (int choice : { 1, 4, 2, 7 })
        {
            // Done before the counter starts, so the cost of notifying listeners stays out of the
            // count. The parameter takes a normalised value, hence the conversion from the plain
            // choice.
            tail->setValueNotifyingHost (tail->convertTo0to1 (static_cast<float> (choice)));
            const ScopedAllocationCounter counter;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (counter.getCount(), 0u);
        }
    });
    audio.join();

    // The audio thread has ended and no message has been dispatched since, so a 7 here would mean
    // that the tail was loaded on the audio thread.
    EXPECT_NE (flavour.getLoadedTail(), 7) << "not before the message thread runs";

    const auto end = juce::Time::getMillisecondCounter() + 3000;

    // Runs messages in slices of 10 ms, for about 3 s at most. Tails of the earlier choices 1, 4
    // and 2 may appear on the way; only the last one ends the wait early.
    while (flavour.getLoadedTail() != 7 && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // The loop also ends on a timeout, so the result is checked once more.
    EXPECT_EQ (flavour.getLoadedTail(), 7);
}
} // namespace processor_tests
