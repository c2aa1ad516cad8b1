// A setting changed while an instance has heard only silence since its last sound (the
// host stopped, the instance asleep or never played) takes effect at once, as a
// preparation would: the next sound is bit for bit what an instance restored at those
// settings plays. A change while sound plays still glides.
#include <PluginProcessor.h>

#include <gtest/gtest.h>

namespace quiet_change_tests
{
namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    struct Setting
    {
        const char* id;
        float plain;
    };

    using Settings = std::vector<Setting>;

    void apply (zavida::ZavidaAudioProcessor& processor, const Settings& settings)
    {
        for (const auto& [id, plain] : settings)
        {
            auto* parameter = processor.getParameterManager().getParam (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }
    }

    struct Player
    {
        explicit Player (zavida::ZavidaAudioProcessor& p, bool offline) : processor (p)
        {
            processor.setNonRealtime (offline);
            processor.prepareToPlay (rate, blockSize);
        }

        void silence (int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                block.clear();
                processor.processBlock (block, midi);
            }
        }

        /** The same noise every time, and what came out, both channels in turn. */
        std::vector<float> play (int blocks)
        {
            std::vector<float> out;
            juce::Random random (5);

            for (int b = 0; b < blocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);

                processor.processBlock (block, midi);

                for (int c = 0; c < 2; ++c)
                    out.insert (out.end(), block.getReadPointer (c), block.getReadPointer (c) + blockSize);
            }

            return out;
        }

        zavida::ZavidaAudioProcessor& processor;
        juce::AudioBuffer<float> block { 2, blockSize };
        juce::MidiBuffer midi;
    };

    // long enough for the delay times a preparation starts from nothing to have arrived
    constexpr int silenceBefore = static_cast<int> (4.0 * rate / blockSize), playBlocks = 120;

    /** Restored from a session saved at the settings, then silence and the noise. */
    std::vector<float> restoredAndPlayed (const Settings& settings, bool offline, int silentBlocks)
    {
        juce::MemoryBlock session;
        {
            zavida::ZavidaAudioProcessor saver;
            apply (saver, settings);
            saver.getStateInformation (session);
        }

        zavida::ZavidaAudioProcessor restored;
        restored.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
        Player player (restored, offline);
        player.silence (silentBlocks);
        return player.play (playBlocks);
    }

    struct Difference
    {
        float largest = 0.0f;
        size_t at = 0;
    };

    Difference compare (const std::vector<float>& a, const std::vector<float>& b)
    {
        Difference d;

        for (size_t i = 0; i < juce::jmin (a.size(), b.size()); ++i)
            if (std::abs (a[i] - b[i]) > d.largest)
                d = { std::abs (a[i] - b[i]), i };

        return d;
    }

    // every setting away from where the default preset has it: those that silence or pass
    // a whole part alone, the others a module's at a time; and the stopped host's case of
    // a longer tail with more of the delay
    const std::vector<std::pair<const char*, Settings>> cases {
        { "tail and delay blend", { { "flavour_reverb_tail", 9.0f }, { "flavour_delay_blend", 80.0f } } },
        { "power", { { "power", 0.0f } } },
        { "host_bypass", { { "host_bypass", 1.0f } } },
        { "control_power", { { "control_power", 0.0f } } },
        { "thicken_power", { { "thicken_power", 0.0f } } },
        { "thicken_solo", { { "thicken_solo", 1.0f } } },
        { "flavour_power", { { "flavour_power", 0.0f } } },
        { "quality", { { "quality", 1.0f } } },
        { "safety_limiter", { { "safety_limiter", 0.0f }, { "output_gain", 12.0f } } },
        { "gains, mixes and drive", { { "input_gain", -12.0f }, { "output_gain", -6.0f }, { "mix", 50.0f }, { "control_gain", 12.0f },
                                      { "control_drive", 100.0f }, { "control_drive_type", 2.0f }, { "control_mix", 100.0f } } },
        { "cuts and chop", { { "control_locut", 800.0f }, { "control_hicut", 2000.0f }, { "control_chop", 0.0f }, { "control_release", 500.0f } } },
        { "thicken", { { "thicken_gain", 12.0f }, { "thicken_spread", 100.0f }, { "thicken_diffuse", 100.0f }, { "thicken_tone", 0.0f },
                       { "thicken_width", 0.0f } } },
        { "flavour", { { "flavour_gain", 12.0f }, { "flavour_reverb_tail", 0.0f }, { "flavour_detune", 100.0f }, { "flavour_delay_repeats", 90.0f },
                       { "flavour_delay_repeats_type", 2.0f }, { "flavour_tilt", 100.0f }, { "flavour_duck", 100.0f } } },
    };

    /** The message thread's part of a change the host made: a new reverb tail is built there. */
    void letTheMessageThreadRun (zavida::ZavidaAudioProcessor& processor, const Settings& settings)
    {
        auto tail = processor.getEffect().flavourModule.getLoadedTail();

        for (const auto& [id, plain] : settings)
            if (juce::String (id) == "flavour_reverb_tail")
                tail = static_cast<int> (plain);

        for (int waited = 0; waited < 10000 && processor.getEffect().flavourModule.getLoadedTail() != tail; waited += 10)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        ASSERT_EQ (processor.getEffect().flavourModule.getLoadedTail(), tail);
    }
}

TEST (QuietChange, ASettingChangedOverSilenceSoundsAsARestoredSession)
{
    // a bounce started on the change (off-line: a new tail is built on the spot), and a
    // change some blocks before the sound while the host plays silence in real time (its
    // message thread builds a new tail meanwhile)
    for (const auto offline : { true, false })
    {
        const auto silentBlocksAfter = offline ? 0 : 3;

        for (const auto& [name, settings] : cases)
        {
            SCOPED_TRACE (juce::String (name) + (offline ? ", off-line" : ", real time"));
            zavida::ZavidaAudioProcessor processor;
            Player player (processor, offline);
            player.silence (silenceBefore);
            apply (processor, settings);

            if (! offline)
            {
                player.silence (1);
                letTheMessageThreadRun (processor, settings);
            }

            player.silence (silentBlocksAfter);
            const auto changed = player.play (playBlocks);

            const auto restored = restoredAndPlayed (settings, offline, silenceBefore + silentBlocksAfter + (offline ? 0 : 1));
            const auto difference = compare (changed, restored);
            EXPECT_EQ (difference.largest, 0.0f) << "at sample " << difference.at % (playBlocks * blockSize)
                                                 << " of channel " << difference.at / (playBlocks * blockSize);
        }
    }
}

TEST (QuietChange, AnInstanceAsleepAfterPlayingTakesTheChangeAtOnce)
{
    // What it played has died away below anything audible, not to zero: the next sound
    // matches the restored session to the last few bits, and starts without a glide.
    const Settings settings { { "flavour_reverb_tail", 9.0f }, { "flavour_delay_blend", 80.0f }, { "mix", 60.0f } };
    zavida::ZavidaAudioProcessor processor;
    Player player (processor, false);
    player.play (100);
    player.silence (static_cast<int> (12.0 * rate / blockSize));
    ASSERT_TRUE (processor.getChainSleep().isAsleep());

    apply (processor, settings);
    player.silence (1);
    letTheMessageThreadRun (processor, settings);
    player.silence (1);
    const auto changed = player.play (playBlocks);
    const auto restored = restoredAndPlayed (settings, false, 100 + static_cast<int> (12.0 * rate / blockSize) + 2);
    EXPECT_LE (compare (changed, restored).largest, 1.0e-6f);
}

TEST (QuietChange, AChangeWhileSoundPlaysStillGlides)
{
    // settings after the whole chain, which leave what it holds as it was
    const Settings settings { { "output_gain", -12.0f }, { "mix", 60.0f } };
    zavida::ZavidaAudioProcessor processor;
    Player player (processor, true);
    player.play (40);
    apply (processor, settings);
    const auto changed = player.play (playBlocks);

    juce::MemoryBlock session;
    {
        zavida::ZavidaAudioProcessor saver;
        apply (saver, settings);
        saver.getStateInformation (session);
    }

    zavida::ZavidaAudioProcessor steady;
    steady.setStateInformation (session.getData(), static_cast<int> (session.getSize()));
    Player steadyPlayer (steady, true);
    steadyPlayer.play (40);
    const auto atTheSettings = steadyPlayer.play (playBlocks);

    // the first block glides from the old settings; once the ramps are over (the mix's in
    // decibels, which passes the last of its range late) the sound is the new settings'
    const auto part = [] (const std::vector<float>& x, int fromBlock, int toBlock)
    {
        return std::vector<float> (x.begin() + fromBlock * blockSize, x.begin() + toBlock * blockSize);
    };

    EXPECT_GT (compare (part (changed, 0, 1), part (atTheSettings, 0, 1)).largest, 1.0e-2f);
    EXPECT_LE (compare (part (changed, 20, playBlocks), part (atTheSettings, 20, playBlocks)).largest, 1.0e-6f);
}
} // namespace quiet_change_tests
