// The sound, pinned: renders of the whole processor that were made once and committed
// (tests/data/reference-renders.bin), at the default preset and at every drive type at
// drive 0, 50 and 100 %. Work on speed must leave the output within 1e-6 of full scale
// of them. DAZEDUV_WRITE_REFERENCE_RENDERS=1 writes the file anew instead of comparing;
// do that only when the sound is meant to change.
#include <DemoSignal.h>
#include <PluginProcessor.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace reference_render_tests
{
namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    constexpr double seconds = 1.5;
    constexpr int stride = 16;  // every sixteenth sample is kept, enough to see any change

    struct Case
    {
        juce::String name;
        std::vector<std::pair<const char*, float>> plainValues;
    };

    std::vector<Case> cases()
    {
        std::vector<Case> result { { "default preset", {} } };

        for (int type = 0; type < 3; ++type)
            for (auto drive : { 0.0f, 50.0f, 100.0f })
                result.push_back ({ "drive type " + juce::String (type + 1) + " at " + juce::String (drive) + " %",
                                    { { "control_drive_type", static_cast<float> (type) }, { "control_drive", drive } } });

        return result;
    }

    /** The whole processor at the case's settings, the demo signal through it in blocks of
        128, every stride-th sample of both channels. */
    std::vector<float> render (const Case& c)
    {
        zavida::ZavidaAudioProcessor processor;

        for (const auto& [id, value] : c.plainValues)
        {
            auto* parameter = processor.getParameterManager().getParam (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        processor.prepareToPlay (sampleRate, blockSize);
        auto signal = dazeduv::host::makeDemoSignal (sampleRate, seconds, 2);
        juce::MidiBuffer midi;

        for (int start = 0; start < signal.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start,
                                            juce::jmin (blockSize, signal.getNumSamples() - start));
            processor.processBlock (block, midi);
        }

        std::vector<float> kept;

        for (int i = 0; i < signal.getNumSamples(); i += stride)
            for (int channel = 0; channel < 2; ++channel)
                kept.push_back (signal.getSample (channel, i));

        return kept;
    }

    juce::File referenceFile()
    {
        return juce::File (DAZEDUV_TEST_DATA_DIR).getChildFile ("reference-renders.bin");
    }

    std::map<juce::String, std::vector<float>> readReferences()
    {
        std::map<juce::String, std::vector<float>> references;
        juce::FileInputStream in (referenceFile());

        if (! in.openedOk())
            return references;

        const auto count = in.readInt();

        for (int i = 0; i < count && ! in.isExhausted(); ++i)
        {
            const auto name = in.readString();
            std::vector<float> samples (static_cast<size_t> (juce::jmax (0, in.readInt())));

            for (auto& sample : samples)
                sample = in.readFloat();

            references[name] = std::move (samples);
        }

        return references;
    }
}

TEST (ReferenceRenders, TheOutputStaysWithinOneMillionthOfTheCommittedRenders)
{
    const auto all = cases();

    if (std::getenv ("DAZEDUV_WRITE_REFERENCE_RENDERS") != nullptr)
    {
        juce::MemoryOutputStream out;
        out.writeInt (static_cast<int> (all.size()));

        for (const auto& c : all)
        {
            const auto samples = render (c);
            out.writeString (c.name);
            out.writeInt (static_cast<int> (samples.size()));

            for (auto sample : samples)
                out.writeFloat (sample);
        }

        ASSERT_TRUE (referenceFile().replaceWithData (out.getData(), out.getDataSize()));
        GTEST_SKIP() << "wrote " << referenceFile().getFullPathName();
    }

    const auto references = readReferences();
    ASSERT_EQ (references.size(), all.size()) << "missing or unreadable " << referenceFile().getFullPathName();

    for (const auto& c : all)
    {
        SCOPED_TRACE (c.name);
        const auto found = references.find (c.name);
        ASSERT_NE (found, references.end());
        const auto samples = render (c);
        ASSERT_EQ (samples.size(), found->second.size());

        float largest = 0.0f;
        size_t at = 0;

        for (size_t i = 0; i < samples.size(); ++i)
        {
            const auto difference = std::abs (samples[i] - found->second[i]);

            if (difference > largest)
            {
                largest = difference;
                at = i;
            }
        }

        std::cout << c.name << ": largest difference " << largest << "\n";
        EXPECT_LE (largest, 1.0e-6f) << "at kept sample " << at << " (channel " << at % 2 << ", sample " << at / 2 * stride << ")";
    }
}
} // namespace reference_render_tests
