#include "../AllocationCounter.h"
#include "../ToneAnalysis.h"
#include "DazeduvDistortion.h"
#include "Oversampler.h"

#include <gtest/gtest.h>

namespace drive_quality_tests
{
using namespace toneanalysis;

namespace
{
    /** A -6 dBFS sine through the distortion alone at full drive, in blocks of 128. */
    std::vector<float> driven (int quality, float toneSplitHz, double frequency, double driveGain = 1000.0)
    {
        DazeduvDistortion distortion;
        distortion.prepare ({ sampleRate, 128, 2 });
        distortion.setQuality (quality);
        distortion.setToneSplitFrequency (toneSplitHz);
        distortion.driveGain = driveGain;
        distortion.outputGain.processor.setGainLinear (1.0f);
        distortion.outputGain.processor.reset();

        const auto warmUp = 8192;
        juce::AudioBuffer<float> buffer (2, warmUp + fftSize);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate)));

        for (int start = 0; start < buffer.getNumSamples(); start += 128)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, juce::jmin (128, buffer.getNumSamples() - start));
            distortion.process (block);
        }

        return { buffer.getReadPointer (0) + warmUp, buffer.getReadPointer (0) + warmUp + fftSize };
    }
}

TEST (DriveQuality, AliasesAndHarmonicsPerModeDriveTypeAndTone)
{
    // drive types set the tone split: 2, 4.9 and 12 kHz
    const std::array<float, 3> toneSplits { 2000.0f, 4898.98f, 12000.0f };
    const std::array<double, 3> tones { 997.0, 4987.0, 10007.0 };

    for (size_t type = 0; type < toneSplits.size(); ++type)
        for (auto tone : tones)
        {
            const auto normal = analyse (driven (DazeduvDistortion::normal, toneSplits[type], tone).data(), tone);

            for (int quality = DazeduvDistortion::normal; quality < DazeduvDistortion::numQualities; ++quality)
            {
                const auto result = quality == DazeduvDistortion::normal ? normal
                                                                         : analyse (driven (quality, toneSplits[type], tone).data(), tone);
                std::printf ("quality %d, drive type %zu, %5.0f Hz: worst inharmonic %6.1f dB at %5.0f Hz; harmonics",
                             quality, type + 1, tone, result.worstInharmonicDb, result.worstAt);

                for (size_t h = 0; h < result.harmonicsDb.size(); ++h)
                    std::printf (" %.1f (%+.2f)", result.harmonicsDb[h], result.harmonicsDb[h] - normal.harmonicsDb[h]);

                std::printf ("\n");

                // the curves are odd: the harmonics that carry the sound are the odd ones,
                // tens of dB above what Normal's folding leaves on the even ones' bins
                for (size_t h = 0; h < result.harmonicsDb.size(); ++h)
                {
                    if (result.harmonicsDb[h] > -50.0)
                    {
                        EXPECT_NEAR (result.harmonicsDb[h], normal.harmonicsDb[h], 0.5)
                            << "harmonic " << h + 2 << ", quality " << quality << ", drive type " << type + 1 << ", " << tone << " Hz";
                    }
                }

                if (quality == DazeduvDistortion::ultra)
                {
                    EXPECT_LE (result.worstInharmonicDb, -50.0) << "drive type " << type + 1 << ", " << tone << " Hz";
                }
            }
        }
}

TEST (DriveQuality, EachModeIsNormalDelayedByItsLatencyAndAllocatesNothing)
{
    // at a low level and no drive the curves are nearly straight: what is left of a mode's
    // output after taking away Normal's, delayed by the mode's reported latency, is what
    // the mode changes (tiny here), not a misalignment
    const auto normal = driven (DazeduvDistortion::normal, 4898.98f, 1000.0, 1.0);

    for (int quality = DazeduvDistortion::high; quality < DazeduvDistortion::numQualities; ++quality)
    {
        DazeduvDistortion distortion;
        distortion.prepare ({ sampleRate, 128, 2 });
        const auto latency = distortion.getLatencySamples (quality);
        EXPECT_GT (latency, 0);
        EXPECT_EQ (distortion.getLatencySamples (DazeduvDistortion::normal), 0);
        std::printf ("quality %d: latency %d samples\n", quality, latency);

        const auto output = driven (quality, 4898.98f, 1000.0, 1.0);
        double residual = 0.0, level = 0.0;

        for (size_t i = static_cast<size_t> (latency); i < output.size(); ++i)
        {
            residual += std::pow (output[i] - normal[i - static_cast<size_t> (latency)], 2.0);
            level += std::pow (normal[i], 2.0);
        }

        EXPECT_LT (juce::Decibels::gainToDecibels (std::sqrt (residual / level)), -60.0) << quality;

        distortion.setQuality (quality);
        distortion.driveGain = 1000.0;
        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();

        const ScopedAllocationCounter allocations;

        for (int length : { 512, 1, 77, 128 })
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, length);
            distortion.process (block);
        }

        EXPECT_EQ (allocations.getCount(), 0u);
    }
}


TEST (DriveQuality, ADriveJumpingEveryBlockLeavesNoSpikes)
{
    // The antiderivative's quotient takes two successive values: both must be of the same
    // drive, or a drive moved between blocks makes a spike far beyond the curves' range
    // (it did: steps of 5 where the curves reach 0.7). Here the drive jumps between 10 and
    // 60 dB every block, which moves Normal's output abruptly too: the oversampled
    // qualities may step from one sample to the next as far as Normal does, not further.
    const auto largestStep = [] (int quality)
    {
        DazeduvDistortion distortion;
        distortion.prepare ({ sampleRate, 64, 2 });
        distortion.setQuality (quality);
        distortion.setToneSplitFrequency (12000.0f);
        distortion.outputGain.processor.setGainLinear (1.0f);
        distortion.outputGain.processor.reset();
        juce::AudioBuffer<float> block (2, 64);
        auto largest = 0.0f;
        auto last = 0.0f;

        for (int b = 0; b < 2000; ++b)
        {
            for (int i = 0; i < 64; ++i)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, i, 0.5f * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * 300.0 * (b * 64 + i) / sampleRate)));

            distortion.driveGain = b % 2 == 0 ? 3.0 : 1000.0;
            distortion.process (block);

            for (int i = 0; i < 64; ++i)
            {
                if (b > 10)
                    largest = std::max (largest, std::abs (block.getSample (0, i) - last));

                last = block.getSample (0, i);
            }
        }

        return largest;
    };

    const auto normal = largestStep (DazeduvDistortion::normal);

    for (int quality = DazeduvDistortion::high; quality < DazeduvDistortion::numQualities; ++quality)
        EXPECT_LT (largestStep (quality), 1.1f * normal) << quality;
}
} // namespace drive_quality_tests
