// Where the host's song is, block by block, from whatever the host reports.
#include <TransportFollower.h>

#include <gtest/gtest.h>

namespace transport_follower_tests
{
namespace
{
    using Report = juce::Optional<juce::AudioPlayHead::PositionInfo>;

    // Carries a sample time and neither beats nor tempo, so the sample count is the sole source of
    // a position here.
    Report playingAt (juce::int64 samples)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (samples);
        return info;
    }

    // Holds a sample time even though nothing plays. The rows that expect no position therefore
    // show that the playing flag decides, not a missing time.
    Report stopped()
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (false);
        info.setTimeInSamples (4800);
        return info;
    }

    // Leaves the sample time unset, so the position has to be worked out from beats, tempo and
    // sample rate: 2.0 beats at 120 bpm last one second, which is 48000 samples at 48 kHz.
    Report playingAtBeat (double beats, double bpm)
    {
        juce::AudioPlayHead::PositionInfo info;
        info.setIsPlaying (true);
        info.setPpqPosition (beats);
        info.setBpm (bpm);
        return info;
    }

    /** What the follower makes of one block: the position, and whether it jumped; -1 for none. */
    struct Step
    {
        Report report;
        juce::int64 position;
        bool jumped;
    };
}

TEST (TransportFollower, FollowsReportsAndFillsInTheBlocksWithout)
{
    const struct
    {
        const char* name;
        // The order matters: one follower hears a row's steps in turn, so a step's expected
        // position rests on those before it.
        std::vector<Step> steps; // blocks of 100 samples
    } cases[] {
        { "a host that reports every block",
          { { playingAt (1000), 1000, true }, { playingAt (1100), 1100, false }, { playingAt (1200), 1200, false } } },
        { "an LV2 host that reports only changes",
          { { playingAt (1000), 1000, true }, { {}, 1100, false }, { {}, 1200, false }, { playingAt (50), 50, true }, { {}, 150, false } } },
        { "a loop jumping back, and a skip forward",
          { { playingAt (0), 0, true }, { playingAt (100), 100, false }, { playingAt (0), 0, true }, { playingAt (5000), 5000, true } } },
        { "stopped, silent between, started again where it stopped",
          { { playingAt (0), 0, true }, { stopped(), -1, false }, { {}, -1, false }, { playingAt (100), 100, true } } },
        { "no position at all", { { {}, -1, false }, { {}, -1, false } } },
        { "a position in beats only (120 bpm: a beat is 24000 samples)",
          { { playingAtBeat (2.0, 120.0), 48000, true }, { playingAtBeat (2.0 + 100.0 / 24000.0, 120.0), 48100, false } } },
        { "a position no song reaches", { { playingAtBeat (1.0e300, 120.0), -1, false } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TransportFollower follower;
        // This rate gives the beat rows their numbers: 60 / 120 * 48000 = 24000 samples a beat.
        follower.prepare (48000.0);

        for (size_t i = 0; i < c.steps.size(); ++i)
        {
            const auto& step = c.steps[i];
            // An empty report leaves the follower its last position and the block length: 1000
            // becomes 1100, then 1200.
            const auto song = follower.follow (step.report, 100);

            // A negative position marks a step without one; its jumped value is not compared.
            if (step.position < 0)
            {
                EXPECT_FALSE (song.has_value()) << "block " << i;
                continue;
            }

            // Must stop here on failure, because the next lines dereference the optional.
            ASSERT_TRUE (song.has_value()) << "block " << i;
            EXPECT_EQ (song->samplePosition, step.position) << "block " << i;
            EXPECT_EQ (song->jumped, step.jumped) << "block " << i;
        }
    }
}
} // namespace transport_follower_tests
