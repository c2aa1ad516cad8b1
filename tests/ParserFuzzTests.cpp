// Random mutations of real preset streams and state blobs fed to every reader of
// them. Bounded in time (DAZEDUV_FUZZ_SECONDS, default 3) so that it can stay in the
// suite; run it longer by setting the variable, and replay a failure's seed with
// DAZEDUV_FUZZ_SEED.
#include <BinaryData.h>
#include <PluginProcessor.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace parser_fuzz_tests
{
using zavida::CompleteTreeReader;
using zavida::PresetManager;
using zavida::ZavidaAudioProcessor;

namespace
{
    // Text that is not a number reads as 0 and is raised to 0.1 seconds, as are zero and negative
    // settings, so the loop still gets a short run.
    double fuzzSeconds()
    {
        const auto* text = std::getenv ("DAZEDUV_FUZZ_SECONDS");
        return text != nullptr ? juce::jmax (0.1, std::atof (text)) : 3.0;
    }

    // Applies one to four random edits in place. All choices come from the generator passed in, so
    // the same seed and the same starting bytes give the same mutant; adding or reordering draws
    // changes what a recorded seed replays.
    void mutate (juce::MemoryBlock& bytes, juce::Random& random)
    {
        // Asked afresh at each use, because the steps grow and shrink the block.
        const auto size = [&bytes] { return static_cast<int> (bytes.getSize()); };
        // An earlier step may have emptied the block, and nextInt needs a positive limit, so
        // position 0 is used then.
        const auto anywhere = [&] { return size() > 0 ? random.nextInt (size()) : 0; };
        const int interesting[] { 0x00, 0x01, 0x02, 0x04, 0x05, 0x07, 0x08, 0x7f, 0x80, 0x81, 0x84, 0xff };

        for (int step = 1 + random.nextInt (4); --step >= 0;)
        {
            switch (random.nextInt (7))
            {
                case 0:
                    if (size() > 0)
                        bytes[anywhere()] ^= static_cast<char> (1 << random.nextInt (8));
                    break;

                case 1:
                    if (size() > 0)
                        bytes[anywhere()] = static_cast<char> (interesting[random.nextInt (static_cast<int> (std::size (interesting)))]);
                    break;

                case 2:
                    // The new size is a valid index of the old block and so always cuts at least
                    // one byte off a non-empty one, possibly all of them.
                    bytes.setSize (static_cast<size_t> (anywhere()));
                    break;

                case 3:
                {
                    char noise[8];
                    const auto count = 1 + random.nextInt (8);

                    for (int i = 0; i < count; ++i)
                        noise[i] = static_cast<char> (random.nextInt (256));

                    bytes.insert (noise, static_cast<size_t> (count), static_cast<size_t> (anywhere()));
                    break;
                }

                case 4:
                    // The section may reach past the end, in which case the block simply ends
                    // where the section began.
                    if (size() > 1)
                        bytes.removeSection (static_cast<size_t> (anywhere()), static_cast<size_t> (1 + random.nextInt (16)));
                    break;

                case 5:
                    if (size() > 8)
                    {
                        const auto from = anywhere();
                        // Limits the piece to the bytes left after its start: from 90 in a block
                        // of 100, at most 10 are taken.
                        const auto length = juce::jmin (1 + random.nextInt (64), size() - from);
                        // A separate copy, since inserting resizes the block the bytes come from.
                        const juce::MemoryBlock piece (static_cast<const char*> (bytes.getData()) + from, static_cast<size_t> (length));
                        bytes.insert (piece.getData(), piece.getSize(), static_cast<size_t> (anywhere()));
                    }
                    break;

                default:
                    // a count that claims more than there is
                    if (size() > 5)
                    {
                        const char huge[] { 0x04, static_cast<char> (random.nextInt (256)), static_cast<char> (0xff),
                                            static_cast<char> (0xff), static_cast<char> (random.nextBool() ? 0x7f : 0xff) };
                        // The remainder keeps all five bytes inside the block. At the smallest
                        // size, 6, the offset is always 0 and bytes 0 to 4 are overwritten.
                        bytes.copyFrom (huge, anywhere() % (size() - 5), sizeof (huge));
                    }
                    break;
            }
        }
    }

    /** What must hold whatever the bytes were: a valid state tree and every host
        parameter at a finite value inside its range. */
    void expectSaneState (ZavidaAudioProcessor& processor)
    {
        ASSERT_TRUE (processor.getParameterManager().getState().isValid());

        for (auto* parameter : processor.getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto value = processor.getParameterManager().getValue (ranged->getParameterID());
            const auto& range = ranged->getNormalisableRange();
            // The finite check stands on its own for a clear rule, though a NaN would fail both
            // comparisons too.
            ASSERT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end) << ranged->getParameterID() << " = " << value;
        }
    }
}

// One processor takes all the mutants in turn, so what an iteration meets depends on those before
// it. Replaying a failure therefore means running its seed from the start, with enough time to
// reach the reported iteration.
TEST (ParserFuzz, MutatedStreamsNeverCrashAndLeaveASaneState)
{
    ZavidaAudioProcessor processor;
    auto& presets = processor.getPresetManager();

    juce::MemoryBlock blob;
    processor.getParameterManager().setValue ("control_drive", 80.0f);
    processor.getStateInformation (blob);

    juce::MemoryInputStream blobStream (blob, false);
    // Called for its effect on the stream: it stops right after the metadata tree, and that
    // position marks where the bare state begins for the third seed.
    PresetManager::getPresetFromStream (&blobStream);
    const juce::MemoryBlock bareState (static_cast<const char*> (blob.getData()) + blobStream.getPosition(),
                                       blob.getSize() - static_cast<size_t> (blobStream.getPosition()));

    const std::vector<juce::MemoryBlock> seeds {
        juce::MemoryBlock (BinaryData::Default_Preset_zere, static_cast<size_t> (BinaryData::Default_Preset_zereSize)),
        blob,
        bareState,
    };

    // DAZEDUV_FUZZ_SEED replays a run whose seed a failure reported
    const auto* seedText = std::getenv ("DAZEDUV_FUZZ_SEED");
    juce::Random random (seedText != nullptr ? std::strtoll (seedText, nullptr, 10) : juce::Random::getSystemRandom().nextInt64());
    // Taken before the first draw, so that the printed number restarts the same sequence.
    const auto seed = random.getSeed();
    const auto end = juce::Time::getMillisecondCounterHiRes() + fuzzSeconds() * 1000.0;
    int iterations = 0, readable = 0, restored = 0;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        // A copy, so the seeds themselves stay unmodified for later iterations.
        auto bytes = seeds[static_cast<size_t> (random.nextInt (static_cast<int> (seeds.size())))];
        mutate (bytes, random);
        ++iterations;

        size_t used = 0;

        if (CompleteTreeReader::read (bytes.getData(), bytes.getSize(), used).isValid())
        {
            ++readable;
            // A reader that claims more bytes than it was given would lead its caller past the end
            // of the data.
            ASSERT_LE (used, bytes.getSize());
        }

        juce::MemoryInputStream input (bytes, false);

        if (PresetManager::getPresetFromStream (&input).has_value())
        {
            ASSERT_LE (input.getPosition(), static_cast<juce::int64> (bytes.getSize()));
        }

        // A preset that fails to load must leave the current one in place; a null id stands for
        // having none.
        const auto before = presets.getCurrentPreset().has_value() ? presets.getCurrentPreset()->id : juce::Uuid::null();

        if (presets.loadPreset (bytes.getData(), bytes.getSize()))
        {
            ++restored;
        }
        else
        {
            ASSERT_EQ (presets.getCurrentPreset().has_value() ? presets.getCurrentPreset()->id : juce::Uuid::null(), before);
        }

        processor.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
        expectSaneState (processor);

        // A fatal assertion inside expectSaneState leaves only that helper, so the failure has to
        // be looked for here. Returning at once keeps the seed and iteration next to the failure
        // they belong to.
        if (HasFatalFailure())
        {
            ADD_FAILURE() << "random seed " << seed << ", iteration " << iterations;
            return;
        }
    }

    std::cout << "[ fuzz     ] " << iterations << " mutants, " << readable << " readable trees, " << restored
              << " loaded as presets (seed " << seed << ")" << std::endl;
    EXPECT_GT (iterations, 0);
}
} // namespace parser_fuzz_tests
