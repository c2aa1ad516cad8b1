/*
 * Checks the convolvers against slow reference calculations made here: a direct time-domain
 * convolution and the noise hash written out step by step. A newly loaded response fades in while
 * audio is processed, so tests that need it fully in place run silence through the convolver
 * before they measure. Processing works in place, which is why the inputs are copied first
 * wherever they are compared later. Other tests load during a fade, load from a second thread,
 * count allocations and destroy a convolver while its workers are busy.
 */
#include "../AllocationCounter.h"
#include "DspTestSignals.h"

#include <CounterNoise.h>
#include <SmearConvolver.h>
#include <gtest/gtest.h>

#include <thread>

namespace convolver_tests
{
using namespace DspTestSignals;

namespace
{
    // Noise under an exponential envelope: the factor is 1 at the start, e^-2 = 0.135 half-way and
    // about e^-4 = 0.018 at the end, whatever the length.
    juce::AudioBuffer<float> decayingNoise (int length, int channels, int seed)
    {
        auto response = noise (length, channels, seed);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                response.setSample (c, i, response.getSample (c, i) * std::exp (-4.0f * static_cast<float> (i) / static_cast<float> (length)));

        return response;
    }

    // Sums every product directly, in double so that rounding stays far below the tolerance of the
    // comparison. Returns one channel as long as the input; the tail beyond that is dropped.
    juce::AudioBuffer<float> directConvolution (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& response, int channel)
    {
        juce::AudioBuffer<float> output (1, input.getNumSamples());
        output.clear();

        for (int n = 0; n < input.getNumSamples(); ++n)
        {
            double sum = 0.0;

            // Input before sample 0 counts as silence, so k stops at n. With a response of 6000
            // samples, output 2 sums three products and outputs from 5999 on sum all 6000.
            for (int k = 0; k < juce::jmin (n + 1, response.getNumSamples()); ++k)
                sum += static_cast<double> (input.getSample (channel, n - k)) * response.getSample (channel, k);

            output.setSample (0, n, static_cast<float> (sum));
        }

        return output;
    }

    /** Runs a convolver until the fades of its latest response are over. */
    void settle (Convolver& convolver, int blockSize = 256)
    {
        // 9600 samples, 200 ms at 48 kHz. Silence lets the fades pass without leaving any signal
        // to ring into what is measured next.
        auto silence = constant (0.0f, 48000 / 5);
        inBlocks (silence, blockSize, [&] (auto& b) { convolver.process (b); });
    }

    /** The independent hash, written out step by step. */
    double referenceNoise (std::uint64_t counter)
    {
        // Only the low 32 bits of the counter matter, so a product that has already wrapped at 32
        // bits gives the same noise as the full 64-bit one.
        auto s = static_cast<std::uint32_t> (counter);
        auto t = s ^ (s >> 8);
        // Multiplies in 64 bits and keeps the low half, which equals an unsigned 32-bit
        // multiplication that wraps.
        auto m = static_cast<std::uint32_t> (static_cast<std::uint64_t> (t) * 0xb5297a4dull);
        auto u = m ^ static_cast<std::uint32_t> (m << 8);
        auto v = static_cast<std::uint32_t> (static_cast<std::uint64_t> (u) * 0x1b56c4e9ull);
        auto w = v ^ (v >> 8);
        // Maps the 32-bit result to -0.5 up to just under 0.5. Counter 0 stays 0 through all the
        // steps and gives exactly -0.5.
        return std::ldexp (static_cast<double> (w), -32) - 0.5;
    }
}

TEST (Convolver, ConvolvesAfterTheSwapWithoutLatency)
{
    Convolver convolver;
    convolver.prepare (spec (48000.0, 256));
    const auto response = decayingNoise (6000, 2, 3);
    convolver.loadIr (response);
    settle (convolver);

    // Longer than the response, so the last 3000 outputs depend on its whole length. The
    // comparison uses equal indices on both sides, so a latency of even one sample would fail it.
    auto input = noise (9000, 2, 4);
    const auto original = input;
    inBlocks (input, 256, [&] (auto& b) { convolver.process (b); });

    for (int c = 0; c < 2; ++c)
    {
        const auto expected = directConvolution (original, response, c);
        const auto peak = expected.getMagnitude (0, 0, 9000);

        for (int i = 0; i < 9000; ++i)
            ASSERT_NEAR (input.getSample (c, i), expected.getSample (0, i), 1e-4f * peak) << c << ":" << i;
    }
}

TEST (Convolver, SwapsFadeThroughDryWithoutAJump)
{
    Convolver convolver;
    convolver.prepare (spec (48000.0, 64));
    juce::AudioBuffer<float> invert (2, 1);
    invert.setSample (0, 0, -1.0f);
    invert.setSample (1, 0, -1.0f);
    convolver.loadIr (invert);

    // a steady tone through a swap that inverts it: the change must be a fade, not a step
    auto tone = sine (50.0, 48000.0, 9600, 0.5f);
    inBlocks (tone, 64, [&] (auto& b) { convolver.process (b); });

    auto largestStep = 0.0f;

    for (int i = 1; i < tone.getNumSamples(); ++i)
        largestStep = juce::jmax (largestStep, std::abs (tone.getSample (0, i) - tone.getSample (0, i - 1)));

    // The tone's own steps reach 0.5 * 2 pi * 50 / 48000 = 0.0033. A bare switch from the tone to
    // its inverse could step by as much as 1.0.
    EXPECT_LT (largestStep, 0.01f);
    EXPECT_NEAR (tone.getSample (0, 9599), -0.5f * std::sin (juce::MathConstants<float>::twoPi * 50.0f * 9599.0f / 48000.0f), 1e-5f);
}

TEST (Convolver, ResponseEdgeCases)
{
    Convolver convolver;
    convolver.prepare (spec (48000.0, 128));

    juce::AudioBuffer<float> tinyAndMono (1, 1000);
    juce::FloatVectorOperations::fill (tinyAndMono.getWritePointer (0), 5.0e-7f, 1000);
    convolver.loadIr (tinyAndMono);
    settle (convolver, 128);

    auto buffer = noise (1024);
    const auto input = buffer;
    inBlocks (buffer, 128, [&] (auto& b) { convolver.process (b); });

    // Exact silence, although 1000 samples of 5e-7 could add up to 5e-4: values this small count
    // as zero. The right channel, for which the mono response holds nothing, must pass bit for
    // bit.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 1024), 0.0f);
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (1), input.getReadPointer (1), sizeof (float) * 1024), 0);

    // two loads within one fade: only the second is heard
    juce::AudioBuffer<float> half (2, 1), third (2, 1);
    half.clear(); third.clear();
    half.setSample (0, 0, 0.5f);
    third.setSample (0, 0, 0.25f);
    convolver.loadIr (half);
    // One block of 128 samples, under 3 ms, so the second load arrives while the swap for the
    // first is still going on.
    auto first = constant (1.0f, 128);
    convolver.process (first);
    convolver.loadIr (third);
    settle (convolver, 128);

    auto last = constant (1.0f, 128);
    convolver.process (last);
    EXPECT_FLOAT_EQ (last.getSample (0, 100), 0.25f);
    EXPECT_EQ (convolver.getImpulseResponse().getSample (0, 0), 0.25f);
}

TEST (Convolver, LoadsFromAnotherThreadNeverTearTheAudio)
{
    Convolver convolver;
    convolver.prepare (spec (48000.0, 128));
    juce::AudioBuffer<float> unity (2, 1);
    unity.setSample (0, 0, 1.0f);
    unity.setSample (1, 0, 1.0f);
    convolver.loadIr (unity);
    settle (convolver, 128);

    std::atomic<bool> running { true };
    std::thread loader ([&]
    {
        // The loader works from its own copy and loads without a pause, so the swaps overlap with
        // processing in as many places as possible.
        auto response = unity;

        while (running)
            convolver.loadIr (response);
    });

    // a unit response however often it is swapped: the output always equals the input
    auto allEqual = true;

    for (int block = 0; block < 600 && allEqual; ++block)
    {
        auto buffer = noise (128, 2, block);
        const auto input = buffer;
        convolver.process (buffer);

        // Collects the result instead of asserting: a failed ASSERT would return from the test
        // with the thread still joinable, and destroying it then ends the whole program.
        for (int i = 0; i < 128; ++i)
            allEqual = allEqual && std::abs (buffer.getSample (0, i) - input.getSample (0, i)) < 1e-6f;
    }

    // Lowered before join, or the loader would never leave its loop. Both come before the end of
    // the test, as the thread uses running and the convolver by reference.
    running = false;
    loader.join();
    EXPECT_TRUE (allEqual);
}

TEST (Convolver, ProcessingAllocatesNothingAndDestructionJoinsTheWorkers)
{
    // Held by pointer so that the test chooses the moment of destruction.
    auto convolver = std::make_unique<Convolver>();
    convolver->prepare (spec (48000.0, 512));
    convolver->loadIr (decayingNoise (48000 * 2, 2, 8));
    settle (*convolver, 512);

    auto buffer = noise (512);

    {
        const ScopedAllocationCounter allocations;

        // The output of one block is the input of the next; the signal does not matter here, just
        // the allocation count.
        for (int block = 0; block < 200; ++block)
            convolver->process (buffer);

        EXPECT_EQ (allocations.getCount(), 0u);
    }

    // No assertion follows: the test passes if this returns, and a worker that did not stop would
    // hang it.
    convolver.reset(); // workers are mid-tail here
}

TEST (SmearConvolver, GeneratesItsResponseFromTheCounterHash)
{
    const auto response = SmearConvolver::generateResponse (48000.0);
    ASSERT_EQ (response.getNumChannels(), 2);
    ASSERT_EQ (response.getNumSamples(), 24000);

    EXPECT_DOUBLE_EQ (CounterNoise::at (0), referenceNoise (0));
    // The first product wraps at 32 bits and the second does not, yet both must give the same
    // noise.
    EXPECT_DOUBLE_EQ (CounterNoise::at (12345u * 0x68e31d9du), referenceNoise (12345ull * 0x68e31d9dull));

    const auto level = std::pow (10.0, -6.0 / 20.0);
    EXPECT_FLOAT_EQ (response.getSample (0, 0), static_cast<float> (2.0 * referenceNoise (0) * level));
    // The level falls in a straight line in dB, from -6 at the first sample by 94 over 23999
    // steps, so sample 1 stands at about -6.004 dB.
    EXPECT_FLOAT_EQ (response.getSample (0, 1), static_cast<float> (2.0 * referenceNoise (0x68e31d9dull)
                                                                    * std::pow (10.0, (-6.0 - 94.0 / 23999.0) / 20.0)));
    // The right channel carries on counting where the left one ends: its sample 0 uses counter
    // 24000, not 0, which keeps the two channels different.
    EXPECT_FLOAT_EQ (response.getSample (1, 0), static_cast<float> (2.0 * referenceNoise (24000ull * 0x68e31d9dull) * level));
    EXPECT_EQ (response.getSample (1, 23999), 0.0f);
}

TEST (SmearConvolver, DryAtZeroAndEnvelopeShapedAtFull)
{
    SmearConvolver dry;
    dry.prepare (spec (48000.0, 256));
    dry.setMix (0.0);
    // 35 ms for the change to a mix of zero to finish, so that the output can then be compared bit
    // for bit.
    auto fade = noise (1680);
    inBlocks (fade, 256, [&] (auto& b) { dry.process (b); });

    auto buffer = noise (2560);
    const auto input = buffer;
    inBlocks (buffer, 256, [&] (auto& b) { dry.process (b); });
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (0), input.getReadPointer (0), sizeof (float) * 2560), 0);

    // at full mix, silence in gives silence out however long the response rings
    SmearConvolver wet;
    wet.prepare (spec (48000.0, 256));
    auto burst = noise (48000);
    inBlocks (burst, 256, [&] (auto& b) { wet.process (b); });
    auto silence = constant (0.0f, 48000);
    inBlocks (silence, 256, [&] (auto& b) { wet.process (b); });
    // By the second half of the silence the half-second response has run out. The check on the
    // burst keeps a convolver that is silent throughout from passing.
    EXPECT_LT (silence.getMagnitude (0, 24000, 24000), 1.0e-4f);
    EXPECT_GT (burst.getRMSLevel (0, 24000, 24000), 0.01f);
}
} // namespace convolver_tests
