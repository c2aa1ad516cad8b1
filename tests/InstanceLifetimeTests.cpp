// Instances come and go while others play, as when a session is edited during playback:
// every one of them posts work to the convolution workers they all share, and the ones
// destroyed must leave nothing running behind them.
#include "AudioThreadDriver.h"

#include <PluginProcessor.h>

#include <gtest/gtest.h>

namespace instance_lifetime_tests
{
TEST (InstanceLifetimes, InstancesCreatedPlayedAndDestroyedWhileAnotherPlays)
{
    zavida::ZavidaAudioProcessor playing;
    playing.getParameterManager().setValue ("flavour_reverb_tail", 9.0f);
    int created = 0;

    AudioThreadDriver::Playback run;
    run.changingSizes = true;
    run.numSamples = 480000; // long enough for several instances to pass even in the slowest build
    run.meanwhile = [&]
    {
        // a fresh instance with the longest tail (5 s), played for a while, then dropped with its
        // background jobs still in flight
        auto passing = std::make_unique<zavida::ZavidaAudioProcessor>();
        passing->getParameterManager().setValue ("flavour_reverb_tail", 9.0f);
        passing->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (created);

        for (int block = 0; block < 1 + created % 40; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, random.nextFloat() - 0.5f);

            passing->processBlock (buffer, midi);
        }

        passing.reset();
        ++created;
    };

    const auto outcome = AudioThreadDriver::play (playing, run);

    EXPECT_GT (created, 3);
    EXPECT_EQ (outcome.heapCalls, 0u);
}
} // namespace instance_lifetime_tests
