/*
 * Tests the biquad designs, the high-order filter built from them and the two-band splitter, from
 * formulas up to audio. Coefficients are compared with textbook expressions or turned into a
 * magnitude and pole radius by the helpers, while measuredGainDb and the block tests run real
 * signals through the processors. The later tests lean on the earlier ones: the splitter's
 * expected levels come from the same design function whose formulas are checked first. Filters
 * keep state between calls, so signals that must not influence each other get separate objects.
 */
#include "DspTestSignals.h"

#include <HighOrderFilter.h>
#include <SingleSplit.h>
#include <gtest/gtest.h>

#include <complex>

namespace filter_tests
{
using namespace DspTestSignals;
using Coefficients = BiquadFilter::Coefficients;

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    /** Gain of a filter at a frequency, measured on a sine burst after it settles. */
    template <typename Block>
    float measuredGainDb (Block& block, double frequency, double sampleRate)
    {
        block.prepare (spec (sampleRate, 512, 1));
        const auto length = static_cast<int> (sampleRate);
        // One second of signal is run and only its last quarter measured, so the transient is
        // gone. Subtracting the input level makes 0 dB mean unity gain.
        auto buffer = sine (frequency, sampleRate, length, 0.25f, 1);
        inBlocks (buffer, 512, [&] (auto& b) { block.process (b); });
        return tailPeakDb (buffer, length / 4) - juce::Decibels::gainToDecibels (0.25f);
    }

    double magnitudeDbAt (const Coefficients& c, double frequency, double sampleRate)
    {
        // This z is the one-sample delay, z to the power -1 in the usual notation, hence the
        // negative angle. The leading 1.0 in the denominator relies on coefficients already
        // divided by a0.
        const auto z = std::polar (1.0, -2.0 * pi * frequency / sampleRate);
        const auto h = (c.b0 + c.b1 * z + c.b2 * z * z) / (1.0 + c.a1 * z + c.a2 * z * z);
        return 20.0 * std::log10 (std::abs (h));
    }

    double largestPoleRadius (const Coefficients& c)
    {
        // The poles are the roots of z * z + a1 * z + a2. The complex square root covers conjugate
        // pairs, where the discriminant is negative; for a first-order section a2 is 0 and the
        // roots are 0 and -a1. A filter is stable when the radius is below 1.
        const auto root = std::sqrt (std::complex<double> (c.a1 * c.a1 - 4.0 * c.a2));
        return std::max (std::abs ((-c.a1 + root) / 2.0), std::abs ((-c.a1 - root) / 2.0));
    }

    void expectCoefficients (const Coefficients& actual, const Coefficients& expected, double tolerance)
    {
        EXPECT_NEAR (actual.b0, expected.b0, tolerance);
        EXPECT_NEAR (actual.b1, expected.b1, tolerance);
        EXPECT_NEAR (actual.b2, expected.b2, tolerance);
        EXPECT_NEAR (actual.a1, expected.a1, tolerance);
        EXPECT_NEAR (actual.a2, expected.a2, tolerance);
    }

    HighOrderFilter makeFilter (int type, int order, double frequency)
    {
        // q is left at its default, 0.7071 as the section test below expects, so a test that needs
        // another value sets it afterwards.
        HighOrderFilter filter;
        filter.type = type;
        filter.order = order;
        filter.frequency = frequency;
        return filter;
    }
}

TEST (BiquadFilter, DesignsMatchTheirFormulas)
{
    const auto rate = 48000.0;
    const auto theta = 2.0 * pi * 1000.0 / rate;

    {
        // The one-pole low-pass and high-pass share this pole. Their numerators differ in the sign
        // of b1, which puts the zero at half the sample rate for type 0 and at DC for type 2.
        // gamma is a float, so agreement is asked to 1e-7, not to the 1e-12 of the matched
        // designs.
        const auto gamma = std::cos (static_cast<float> (theta)) / (1.0f + std::sin (static_cast<float> (theta)));
        expectCoefficients (BiquadFilter::design (0, 1000.0, 0.7, 0.0, rate), { (1 - gamma) / 2, (1 - gamma) / 2, 0, -gamma, 0 }, 1e-7);
        expectCoefficients (BiquadFilter::design (2, 1000.0, 0.7, 0.0, rate), { (1 + gamma) / 2, -(1 + gamma) / 2, 0, -gamma, 0 }, 1e-7);
    }
    {
        // the RBJ high-pass, normalised: it must equal the section's compact form
        const auto alpha = std::sin (theta) / (2.0 * 0.9);
        const auto a0 = 1.0 + alpha;
        expectCoefficients (BiquadFilter::design (3, 1000.0, 0.9, 0.0, rate),
                            { (1 + std::cos (theta)) / 2 / a0, -(1 + std::cos (theta)) / a0, (1 + std::cos (theta)) / 2 / a0,
                              -2 * std::cos (theta) / a0, (1 - alpha) / a0 }, 1e-6);
    }
    {
        // The exponent is divided by 40, not 20, because a is the square root of the shelf's gain:
        // for 6 dB it is 1.4125, and the DC gain of these coefficients works out as a * a = 1.995.
        // All of them are divided by den, so the stored a0 is 1.
        const auto a = std::pow (10.0, 6.0 / 40.0);
        const auto alpha = std::sin (theta) * std::sinh (std::log (2.0) / 2.0 / 0.8);
        const auto c = std::cos (theta);
        const auto low = BiquadFilter::design (12, 1000.0, 0.8, 6.0, rate);
        const auto den = (a + 1) + (a - 1) * c + 2 * std::sqrt (a) * alpha;
        expectCoefficients (low, { a * ((a + 1) - (a - 1) * c + 2 * std::sqrt (a) * alpha) / den,
                                   2 * a * ((a - 1) - (a + 1) * c) / den,
                                   a * ((a + 1) - (a - 1) * c - 2 * std::sqrt (a) * alpha) / den,
                                   -2 * ((a - 1) + (a + 1) * c) / den,
                                   ((a + 1) + (a - 1) * c - 2 * std::sqrt (a) * alpha) / den }, 1e-7);
    }
    {
        // matched one-pole: unity at DC and the analog prototype's -3 dB point at the cut-off
        const auto onePole = BiquadFilter::design (7, 1000.0, 0.7, 0.0, rate);
        // At DC the delay is 1, so the gain is the sum of the numerator over the sum of the
        // denominator.
        EXPECT_NEAR ((onePole.b0 + onePole.b1) / (1.0 + onePole.a1), 1.0, 1e-12);
        EXPECT_NEAR (magnitudeDbAt (onePole, 1000.0, rate), -3.0103, 0.02);
    }
    {
        // matched two-pole: the analog poles exactly, unity DC, and the analog magnitude at fs/6 and fs/3
        const auto q = 1.3;
        const auto twoPole = BiquadFilter::design (8, 1000.0, q, 0.0, rate);
        const auto zeta = 1.0 / (2.0 * q);
        // Each analog pole s becomes exp (s / rate). With q = 1.3 zeta is 0.385, below 1, so the
        // poles are a conjugate pair: a2 is their squared radius and the cosine holds their angle.
        // A q of 0.5 or less would need another formula here.
        EXPECT_NEAR (twoPole.a1, -2.0 * std::exp (-zeta * theta) * std::cos (theta * std::sqrt (1 - zeta * zeta)), 1e-12);
        EXPECT_NEAR (twoPole.a2, std::exp (-theta / q), 1e-12);
        EXPECT_NEAR (magnitudeDbAt (twoPole, 0.0, rate), 0.0, 1e-9);

        for (auto omega : { pi / 3.0, 2.0 * pi / 3.0 })
        {
            // The analog low-pass is evaluated in radians per sample, so theta is its cut-off. At
            // 48 kHz the two checked points are 8 and 16 kHz.
            const auto analog = theta * theta / std::abs (std::complex<double> (theta * theta - omega * omega, omega * theta / q));
            EXPECT_NEAR (magnitudeDbAt (twoPole, omega * rate / (2 * pi), rate), 20.0 * std::log10 (analog), 1e-6);
        }
    }
}

TEST (BiquadFilter, ShelvesReachTheirGainAtTheEnds)
{
    const auto low = BiquadFilter::design (BiquadFilter::lowShelf, 500.0, 0.707, 20.0, 48000.0);
    const auto high = BiquadFilter::design (BiquadFilter::highShelf, 500.0, 0.707, 20.0, 48000.0);

    // A shelf has its full gain at one end and unity at the other. DC and half the sample rate are
    // the exact ends, which is why the tolerance can be so tight.
    EXPECT_NEAR (magnitudeDbAt (low, 0.0, 48000.0), 20.0, 1e-9);
    EXPECT_NEAR (magnitudeDbAt (low, 24000.0, 48000.0), 0.0, 1e-9);
    EXPECT_NEAR (magnitudeDbAt (high, 0.0, 48000.0), 0.0, 1e-9);
    EXPECT_NEAR (magnitudeDbAt (high, 24000.0, 48000.0), 20.0, 1e-9);

    BiquadFilter section;
    section.configure (BiquadFilter::lowShelf, 500.0, 0.707, 20.0);
    // The audio check cannot sit at DC, so it uses 30 Hz, far below the 500 Hz corner, and allows
    // 0.2 dB.
    EXPECT_NEAR (measuredGainDb (section, 30.0, 48000.0), 20.0, 0.2);
}

TEST (BiquadFilter, StaysStableWithCutOffsUpToAndBeyondHalfTheSampleRate)
{
    // Several cut-offs lie above half of the lower rates. Unlimited, the type 3 formula at 30 kHz
    // and 44.1 kHz with a q of 0.7 has a negative sine, alpha = -0.647 and a2 of about 4.7, so its
    // poles would lie outside the unit circle and the output would grow without end.
    for (auto rate : { 8000.0, 22050.0, 44100.0, 48000.0, 384000.0 })
        for (auto type : { 0, 2, 3, 7, 8, 12, 13 })
            for (auto frequency : { 20.0, 1000.0, 12000.0, 19999.998, 40000.0, 1.0e6 })
            {
                const auto c = BiquadFilter::design (type, frequency, 3.83, 6.0, rate);
                const auto radius = largestPoleRadius (c);
                EXPECT_TRUE (std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2)) << type << " " << frequency << " " << rate;
                EXPECT_LT (radius, 1.0) << "type " << type << " at " << frequency << " Hz, " << rate << " Hz";
            }

    // below the limit the designs are untouched
    const auto limit = BiquadFilter::maximumFrequencyRatio * 44100.0;
    const auto below = BiquadFilter::design (3, 20000.0, 0.7, 0.0, 44100.0);
    const auto clamped = BiquadFilter::design (3, 30000.0, 0.7, 0.0, 44100.0);
    const auto atLimit = BiquadFilter::design (3, limit, 0.7, 0.0, 44100.0);
    // 20 kHz is 0.4535 of the rate and must still get its own design, so the limit has to lie
    // above that ratio. Anything past the limit must give exactly the design at the limit.
    EXPECT_NE (below.a1, atLimit.a1);
    EXPECT_EQ (clamped.a1, atLimit.a1);
}

TEST (BiquadFilter, BlockAndSamplePathsGiveTheSameOutput)
{
    BiquadFilter byBlock, bySample;

    for (auto* section : { &byBlock, &bySample })
    {
        section->configure (BiquadFilter::matchedFirstOrderLowPass, 700.0, 0.7, 0.0);
        section->prepare (spec (48000.0, 256));
    }

    auto blockOutput = noise (1000);
    auto sampleOutput = blockOutput;
    inBlocks (blockOutput, 256, [&] (auto& b) { byBlock.process (b); });

    // One whole channel is run before the other, which works only while the filter keeps separate
    // state for each channel.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            sampleOutput.setSample (c, i, bySample.process (sampleOutput.getSample (c, i), c));

    // Equality is exact, so both paths must do the same arithmetic in the same order; even a
    // rounding difference fails.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (blockOutput.getSample (c, i), sampleOutput.getSample (c, i)) << c << ":" << i;
}

TEST (BiquadFilter, RecoversFromNonFiniteInput)
{
    BiquadFilter section;
    section.configure (BiquadFilter::matchedSecondOrderLowPass, 200.0, 4.0, 0.0);
    section.prepare (spec (48000.0, 512));

    auto poisoned = noise (512);
    // In a recursive filter one NaN feeds back into the state and would spoil all later output of
    // that channel.
    poisoned.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 200, std::numeric_limits<float>::infinity());
    section.process (poisoned);

    auto clean = noise (48000);
    inBlocks (clean, 512, [&] (auto& b) { section.process (b); });
    // The check starts at the first clean sample, so the state must have recovered by the end of
    // the poisoned block.
    EXPECT_TRUE (allFinite (clean));
}

TEST (HighOrderFilter, SpreadsButterworthSectionsOverItsOrder)
{
    struct Case { int type, order; std::vector<int> designs; std::vector<double> qs; };

    // An order of n takes n / 2 two-pole sections, plus a one-pole last when n is odd. The
    // Butterworth q of section k is 1 / (2 * sin ((2k + 1) * pi / (2n))): for order 4 that is
    // 1.3066 and 0.5412. Only the first section is scaled by the filter's own q over
    // 0.7071067811865475, so the default of 0.7071 leaves a tiny factor there.
    const Case cases[] {
        { HighOrderFilter::lowPass, 4, { 8, 8 }, { 1.3065629648763766 * 0.7071 / 0.7071067811865475, 0.5411961001461969 } },
        { HighOrderFilter::lowPass, 1, { 7 }, {} },
        { HighOrderFilter::lowPass, 3, { 8, 7 }, { 1.0 * 0.7071 / 0.7071067811865475 } },
        { HighOrderFilter::highPass, 4, { 3, 3 }, { 1.3065629648763766 * 0.7071 / 0.7071067811865475, 0.5411961001461969 } },
        { HighOrderFilter::highPass, 1, { 2 }, {} },
        { HighOrderFilter::highPass, 12, { 3, 3, 3, 3, 3, 3 }, {} },
    };

    for (const auto& c : cases)
    {
        auto filter = makeFilter (c.type, c.order, 1000.0);
        filter.prepare (spec (48000.0, 64));
        SCOPED_TRACE ("type " + std::to_string (c.type) + " order " + std::to_string (c.order));

        for (size_t k = 0; k < HighOrderFilter::numSections; ++k)
        {
            const auto& section = filter.sections[k];
            const auto active = k < c.designs.size();
            EXPECT_EQ (section.getIsPowered(), active) << k;

            if (! active)
                continue;

            EXPECT_EQ (section.getType(), c.designs[k]) << k;
            EXPECT_EQ (section.getFrequency(), 1000.0);

            // The lists of q stop short where there is none to compare: one-pole sections, and
            // order 12, for which only the designs are checked.
            if (k < c.qs.size())
            {
                EXPECT_NEAR (section.getQ(), c.qs[k], 1e-9) << k;
            }
        }
    }
}

TEST (HighOrderFilter, LoweringTheOrderFadesTheSparesOut)
{
    auto filter = makeFilter (HighOrderFilter::lowPass, 4, 1000.0);
    filter.prepare (spec (48000.0, 64));
    filter.order = 2;
    // Changing the order takes effect through this call. The spare section is then switched off
    // but still ramping, since dropping it at once would make the output jump.
    filter.updateFilters();

    EXPECT_NEAR (filter.sections[0].getQ(), 0.7071 / 0.7071067811865475 / (2.0 * std::sin (pi / 4.0)), 1e-12);
    EXPECT_FALSE (filter.sections[1].getIsPowered());
    EXPECT_TRUE (filter.sections[1].isRamping());

    // 1680 samples are 35 ms at 48 kHz, within which the fade must have ended at its -100 dB
    // floor.
    auto buffer = noise (1680);
    inBlocks (buffer, 64, [&] (auto& block) { filter.process (block); });
    EXPECT_FALSE (filter.sections[1].isRamping());
    EXPECT_FLOAT_EQ (filter.sections[1].getCurrentWetDb(), -100.0f);
}

TEST (HighOrderFilter, FallsTwentyFourDecibelsPerOctaveAtOrderFour)
{
    // At the cut-off a Butterworth filter is 3.01 dB down whatever its order. Two octaves beyond
    // it, order 4 gives 10 * log10 (1 + 4^8) = 48.2 dB.
    const struct { int type; double frequency; float gainDb; float tolerance; } cases[] {
        { HighOrderFilter::lowPass, 100.0, 0.0f, 0.05f },
        { HighOrderFilter::lowPass, 1000.0, -3.01f, 0.2f },
        { HighOrderFilter::lowPass, 4000.0, -48.2f, 1.5f },
        { HighOrderFilter::highPass, 10000.0, 0.0f, 0.05f },
        { HighOrderFilter::highPass, 1000.0, -3.01f, 0.2f },
        { HighOrderFilter::highPass, 250.0, -48.2f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto filter = makeFilter (c.type, 4, 1000.0);
        // The exact value makes the scale on the first section's q equal to 1, which leaves a true
        // Butterworth response.
        filter.q = 0.7071067811865475;
        EXPECT_NEAR (measuredGainDb (filter, c.frequency, 48000.0), c.gainDb, c.tolerance)
            << "type " << c.type << " at " << c.frequency;
    }
}

TEST (HighOrderFilter, BlockAndSamplePathsGiveTheSameOutput)
{
    // Order 5 covers both kinds of section at once, two two-pole ones and a one-pole.
    auto byBlock = makeFilter (HighOrderFilter::lowPass, 5, 3000.0);
    auto bySample = makeFilter (HighOrderFilter::lowPass, 5, 3000.0);
    byBlock.prepare (spec (44100.0, 128));
    bySample.prepare (spec (44100.0, 128));

    auto blockOutput = noise (4000);
    auto sampleOutput = blockOutput;
    inBlocks (blockOutput, 128, [&] (auto& b) { byBlock.process (b); });

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4000; ++i)
            sampleOutput.setSample (c, i, bySample.process (sampleOutput.getSample (c, i), c));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4000; ++i)
            ASSERT_NEAR (blockOutput.getSample (c, i), sampleOutput.getSample (c, i), 1e-6f) << c << ":" << i;
}

TEST (SingleSplit, SeparatesBandsAndLeavesTheInputAlone)
{
    SingleSplit split;
    split.setSplitFrequency (600.0f);
    split.init (spec (48000.0, 512));

    // 480-sample blocks hold whole periods of both tones, so a block's RMS is the tone's
    auto low = sine (100.0, 48000.0, 24000);
    auto high = sine (6000.0, 48000.0, 24000);
    const auto lowInput = low;
    float lowBandOfLow = 0, highBandOfLow = 0, lowBandOfHigh = 0, highBandOfHigh = 0;

    inBlocks (low, 480, [&] (auto& b)
    {
        split.splitBuffer (b);
        // Each block overwrites the levels, so the last of the 50 blocks, long settled, is what
        // remains. The length comes from the block because the splitter was set up for up to 512
        // samples.
        lowBandOfLow = split.lowBuffer.getRMSLevel (0, 0, b.getNumSamples());
        highBandOfLow = split.highBuffer.getRMSLevel (0, 0, b.getNumSamples());
    });

    // A fresh splitter keeps the 100 Hz tone's filter state out of the 6 kHz measurement.
    SingleSplit other;
    other.setSplitFrequency (600.0f);
    other.init (spec (48000.0, 512));
    inBlocks (high, 480, [&] (auto& b)
    {
        other.splitBuffer (b);
        lowBandOfHigh = other.lowBuffer.getRMSLevel (0, 0, b.getNumSamples());
        highBandOfHigh = other.highBuffer.getRMSLevel (0, 0, b.getNumSamples());
    });

    // two first-order sections a side: 100 Hz is about 31 dB down in the high band, 6 kHz about 40 dB in the low
    const auto lowSection = BiquadFilter::design (BiquadFilter::matchedFirstOrderLowPass, 600.0, 0.7, 0.0, 48000.0);
    const auto highSection = BiquadFilter::design (BiquadFilter::firstOrderHighPass, 600.0, 0.7, 0.0, 48000.0);
    // Two equal sections in a row multiply their gains, so the level in dB doubles.
    const struct { float measured; double expectedDb; } bands[] {
        { lowBandOfLow, 2.0 * magnitudeDbAt (lowSection, 100.0, 48000.0) },
        { highBandOfLow, 2.0 * magnitudeDbAt (highSection, 100.0, 48000.0) },
        { lowBandOfHigh, 2.0 * magnitudeDbAt (lowSection, 6000.0, 48000.0) },
        { highBandOfHigh, 2.0 * magnitudeDbAt (highSection, 6000.0, 48000.0) },
    };

    // The expected values come from the design code itself, so these bounds make sure that the
    // bands really are apart.
    EXPECT_LT (bands[1].expectedDb, -30.0);
    EXPECT_LT (bands[2].expectedDb, -38.0);

    for (const auto& band : bands)
        EXPECT_NEAR (juce::Decibels::gainToDecibels (band.measured / (0.5f / std::sqrt (2.0f))), band.expectedDb, 0.05);

    // The splitter must write only to its own band buffers; the input has to stay equal to the
    // copy taken before.
    for (int i = 0; i < low.getNumSamples(); ++i)
        ASSERT_EQ (low.getSample (0, i), lowInput.getSample (0, i));
}
} // namespace filter_tests
