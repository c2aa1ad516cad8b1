/*
 * Computes the coefficients of one second-order section and runs float audio through it with
 * double-precision state. Both initialize() and a configure() that changes something go through
 * design(), which limits the cut-off and picks a formula; the block, cascade and single-sample
 * paths then read the stored result. All formulas divide by the leading denominator term, so a1
 * and a2 are subtracted in the recursion. Call initialize() before audio, so that the design uses
 * the stream's rate. Nothing here locks, so a change of settings must not overlap processing on
 * another thread.
 */
#include "BiquadFilter.h"

namespace
{
    using Coefficients = BiquadFilter::Coefficients;

    // Passes the low end (or the top, for the high-pass) at exactly unity: the low-pass has 2 * b0
    // = 1 - gamma, which equals its denominator at DC. At theta = pi/2 gamma is about 0, so the
    // low-pass becomes the average of two neighbouring samples.
    Coefficients bilinearFirstOrder (float theta, bool highPass)
    {
        const auto gamma = std::cos (theta) / (1.0f + std::sin (theta));
        const auto b0 = highPass ? (1.0f + gamma) / 2.0f : (1.0f - gamma) / 2.0f;
        return { b0, highPass ? -b0 : b0, 0.0, -gamma, 0.0 };
    }

    // The numerator is b0 * (1, -2, 1), so DC cancels, and the gain at half the sample rate is 1.
    // With theta = pi/2 and q = 0.7071, d is 0.7071, b0 0.293, b1 -0.586 and a2 0.172.
    Coefficients bilinearSecondOrderHighPass (float theta, float q)
    {
        // As theta nears pi, d falls towards 0 and a2 = 2 * beta towards 1, which puts the poles
        // on the unit circle; design() stops the cut-off short of that.
        const auto d = (1.0f / q) * 0.5f * std::sin (theta);
        const auto beta = 0.5f * (1.0f - d) / (1.0f + d);
        const auto gamma = (0.5f + beta) * std::cos (theta);
        const auto b1 = -(0.5f + beta + gamma);
        return { -b1 / 2.0f, b1, -b1 / 2.0f, -2.0f * gamma, 2.0f * beta };
    }

    // Fits a digital one-pole to the analog magnitude at three points: DC, half the sample rate,
    // and one frequency between them. For theta = pi/2, d is 0.447 and c 0.775, giving b0 0.689,
    // b1 0.184 and a1 -0.127.
    Coefficients matchedOnePole (double theta)
    {
        // The analog filter's magnitude at half the sample rate; the coefficients below reproduce
        // it there exactly.
        const auto d = 2.0 / std::sqrt (std::pow (juce::MathConstants<double>::twoPi / theta, 2.0) + 4.0);
        // The magnitude at the middle matching point. It is the cut-off's own 0.7071 until d
        // exceeds 0.5, then sqrt (d), which keeps c0 above d and the root below real.
        const auto c0 = juce::jmax (std::sqrt (d), 0.7071067811865476);
        const auto c0Squared = c0 * c0;
        const auto c = std::sqrt ((c0Squared - d * d) * (1.0 - c0Squared))
                       * std::tan (std::sqrt (1.0 - c0Squared) * theta / (2.0 * c0)) / (1.0 - c0Squared);
        return { (c + d) / (1.0 + c), (c - d) / (1.0 + c), 0.0, (c - 1.0) / (1.0 + c), 0.0 };
    }

    // Takes the poles from the analog filter's decay and ringing, then solves the zeros so that
    // the magnitude agrees at DC, a sixth and a third of the sample rate.
    Coefficients matchedTwoPole (double theta, double q)
    {
        const auto zeta = 1.0 / (2.0 * q);
        double a1 = 0.0;

        // From q = 0.5 up the poles are a complex pair. Below it zeta exceeds 1 and the first root
        // would be of a negative number, so two real poles are used: q = 0.25 gives zeta = 2 and
        // decays of 3.73 and 0.27 times theta.
        if (q >= 0.5)
        {
            a1 = -2.0 * std::exp (-zeta * theta) * std::cos (theta * std::sqrt (1.0 - zeta * zeta));
        }
        else
        {
            const auto r = std::sqrt (zeta * zeta - 1.0);
            a1 = -(std::exp (-(zeta + r) * theta) + std::exp (-(zeta - r) * theta));
        }

        // The product of the two poles, the same in both cases because their decay rates add up to
        // 2 * zeta * theta = theta / q.
        const auto a2 = std::exp (-theta / q);

        auto analogMagnitude = [theta, q] (double omega)
        {
            const auto real = theta * theta - omega * omega;
            const auto imaginary = omega * theta / q;
            return theta * theta / std::sqrt (real * real + imaginary * imaginary);
        };

        const auto pi = juce::MathConstants<double>::pi;
        // The magnitudes the numerator must have at the three matching points: the analog response
        // times the denominator's magnitude there. At DC the analog response is 1, so s is the
        // denominator alone.
        const auto s = std::abs (1.0 + a1 + a2);
        const auto f = analogMagnitude (pi / 3.0) * std::sqrt (1.0 + a1 - a2 + a1 * a1 + a1 * a2 + a2 * a2);
        const auto g = analogMagnitude (2.0 * pi / 3.0) * std::sqrt (1.0 - a1 - a2 + a1 * a1 - a1 * a2 + a2 * a2);

        // Far outside the audio range the matched zeros have no real solution; the
        // nearest real one keeps the section finite instead of filling it with NaN.
        const auto b1 = (s - std::sqrt (juce::jmax (0.0, 2.0 * g * g + s * s - 2.0 * f * f))) / 2.0;
        const auto b2 = (3.0 * (s - b1) - std::sqrt (juce::jmax (0.0, 12.0 * f * f - 3.0 * s * s - 6.0 * s * b1 - 3.0 * b1 * b1))) / 6.0;
        return { s - b1 - b2, b1, b2, a1, a2 };
    }

    // With a the square root of the linear gain, the shelf reaches a * a on its own side and 1 on
    // the other: 12 dB gives a = 1.995 and a shelf gain of 3.98. At 0 dB numerator and denominator
    // are equal and the signal passes unchanged.
    Coefficients shelf (double theta, double q, double gainDb, bool high)
    {
        const auto a = std::pow (10.0, gainDb / 40.0);
        const auto slopeTerm = 2.0 * std::sinh (static_cast<double> (0.3465735912322998f) / q);
        const auto inverseSlope = (slopeTerm * slopeTerm - 2.0) / (a + 1.0 / a) + 1.0;
        // The gain terms cancel the division above, leaving sin (theta) / 2 times slopeTerm apart
        // from rounding, so alpha depends on q and theta but not on the gain.
        const auto alpha = (std::sin (theta) / 2.0) * std::sqrt ((inverseSlope - 1.0) * (a + 1.0 / a) + 2.0);
        const auto cosine = std::cos (theta);
        const auto twoRootAAlpha = 2.0 * std::sqrt (a) * alpha;

        if (! high)
        {
            const auto den = (a + 1.0) + (a - 1.0) * cosine + twoRootAAlpha;
            return { a * ((a + 1.0) - (a - 1.0) * cosine + twoRootAAlpha) / den,
                     2.0 * a * ((a - 1.0) - (a + 1.0) * cosine) / den,
                     a * ((a + 1.0) - (a - 1.0) * cosine - twoRootAAlpha) / den,
                     -2.0 * ((a - 1.0) + (a + 1.0) * cosine) / den,
                     ((a + 1.0) + (a - 1.0) * cosine - twoRootAAlpha) / den };
        }

        const auto den = (a + 1.0) - (a - 1.0) * cosine + twoRootAAlpha;
        return { a * ((a + 1.0) + (a - 1.0) * cosine + twoRootAAlpha) / den,
                 -2.0 * a * ((a - 1.0) + (a + 1.0) * cosine) / den,
                 a * ((a + 1.0) + (a - 1.0) * cosine - twoRootAAlpha) / den,
                 2.0 * ((a - 1.0) - (a + 1.0) * cosine) / den,
                 ((a + 1.0) - (a - 1.0) * cosine - twoRootAAlpha) / den };
    }
}

BiquadFilter::Coefficients BiquadFilter::design (int type, double frequency, double q, double gainDb, double sampleRate)
{
    // At 44100 Hz a request for 30000 Hz becomes 21609 Hz. The lower limit keeps theta above zero,
    // which matchedOnePole() divides by.
    const auto limited = juce::jlimit (1.0e-3, maximumFrequencyRatio * sampleRate, frequency);
    const auto theta = juce::MathConstants<double>::twoPi * limited / sampleRate;

    switch (type)
    {
        // The bilinear designs take theta in single precision; widening it would slightly change
        // their coefficients.
        case firstOrderLowPass:         return bilinearFirstOrder (static_cast<float> (theta), false);
        case firstOrderHighPass:        return bilinearFirstOrder (static_cast<float> (theta), true);
        case secondOrderHighPass:       return bilinearSecondOrderHighPass (static_cast<float> (theta), static_cast<float> (q));
        case matchedFirstOrderLowPass:  return matchedOnePole (theta);
        case matchedSecondOrderLowPass: return matchedTwoPole (theta, q);
        case lowShelf:                  return shelf (theta, q, gainDb, false);
        case highShelf:                 return shelf (theta, q, gainDb, true);
        // An unknown type yields the default coefficients, which pass the signal through.
        default:                        return {};
    }
}

void BiquadFilter::initialize (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    updateCoefficients();
    // The stored samples belong to the previous stream and would ring into the new one.
    resetState();
}

void BiquadFilter::updateCoefficients()
{
    coefficients = design (type, frequency, q, gainDb, sampleRate);
}

void BiquadFilter::configure (int newType, double newFrequency, double newQ, double newGainDb)
{
    // The comparison is with the last accepted values, so a slow drift is picked up once it adds
    // up to a noticeable difference. The state is kept on a change, so the filter carries on
    // without a restart.
    if (newType == type && juce::approximatelyEqual (newFrequency, frequency)
        && juce::approximatelyEqual (newQ, q) && juce::approximatelyEqual (newGainDb, gainDb))
        return;

    type = newType;
    frequency = newFrequency;
    q = newQ;
    gainDb = newGainDb;
    updateCoefficients();
}

void BiquadFilter::resetState() noexcept
{
    state.fill ({});
}

void BiquadFilter::processStereo (float* left, float* right, int numSamples) noexcept
{
    // Both channels in one loop, one in each lane of a pair of doubles: the two feedback
    // chains run side by side instead of one after the other. Each lane computes exactly
    // what step() computes, in the same order, so the output is the same to the bit.
    using Pair = double __attribute__ ((vector_size (16)));
    const auto& c = coefficients;
    const Pair b0 { c.b0, c.b0 }, b1 { c.b1, c.b1 }, b2 { c.b2, c.b2 }, a1 { c.a1, c.a1 }, a2 { c.a2, c.a2 };
    auto& l = state[0];
    auto& r = state[1];
    Pair x1 { l.x1, r.x1 }, x2 { l.x2, r.x2 }, y1 { l.y1, r.y1 }, y2 { l.y2, r.y2 };

    for (int i = 0; i < numSamples; ++i)
    {
        const Pair x { static_cast<double> (left[i]), static_cast<double> (right[i]) };
        const Pair y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older sample moves first, otherwise x1 would be overwritten before x2 has taken it.
        // y1 keeps the unrounded double; only the output is rounded to float.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        left[i] = static_cast<float> (y[0]);
        right[i] = static_cast<float> (y[1]);
    }

    l = { x1[0], x2[0], y1[0], y2[0] };
    r = { x1[1], x2[1], y1[1], y2[1] };
}

void BiquadFilter::processCascade (BiquadFilter* const* sections, size_t count, float* left, float* right, int numSamples) noexcept
{
    using Pair = double __attribute__ ((vector_size (16)));
    using FloatPair = float __attribute__ ((vector_size (8)));
    constexpr size_t most = 6;

    if (count == 0)
        return;

    // The local arrays have room for six sections; a longer chain runs section by section over the
    // whole block.
    if (count > most)
    {
        for (size_t s = 0; s < count; ++s)
            sections[s]->processStereo (left, right, numSamples);

        return;
    }

    // State is copied in here and written back after the loop, so each section may appear only
    // once in the list: a repeated one would start twice from the same state and keep only the
    // last write.
    std::array<Pair, most> b0 {}, b1 {}, b2 {}, a1 {}, a2 {}, x1 {}, x2 {}, y1 {}, y2 {};

    for (size_t s = 0; s < count; ++s)
    {
        const auto& c = sections[s]->coefficients;
        const auto& l = sections[s]->state[0];
        const auto& r = sections[s]->state[1];
        b0[s] = Pair { c.b0, c.b0 };
        b1[s] = Pair { c.b1, c.b1 };
        b2[s] = Pair { c.b2, c.b2 };
        a1[s] = Pair { c.a1, c.a1 };
        a2[s] = Pair { c.a2, c.a2 };
        x1[s] = Pair { l.x1, r.x1 };
        x2[s] = Pair { l.x2, r.x2 };
        y1[s] = Pair { l.y1, r.y1 };
        y2[s] = Pair { l.y2, r.y2 };
    }

    for (int i = 0; i < numSamples; ++i)
    {
        Pair x { static_cast<double> (left[i]), static_cast<double> (right[i]) };

        for (size_t s = 0; s < count; ++s)
        {
            const Pair y = b0[s] * x + b1[s] * x1[s] + b2[s] * x2[s] - a1[s] * y1[s] - a2[s] * y2[s];
            x2[s] = x1[s];
            x1[s] = x;
            y2[s] = y1[s];
            y1[s] = y;

            // each section hands the next one a float, as it does on its own
            x = __builtin_convertvector (__builtin_convertvector (y, FloatPair), Pair);
        }

        left[i] = static_cast<float> (x[0]);
        right[i] = static_cast<float> (x[1]);
    }

    for (size_t s = 0; s < count; ++s)
    {
        auto& l = sections[s]->state[0];
        auto& r = sections[s]->state[1];
        l = { x1[s][0], x2[s][0], y1[s][0], y2[s][0] };
        r = { x1[s][1], x2[s][1], y1[s][1], y2[s][1] };
        // Checked once per block: a non-finite value can spoil the rest of this block, but the
        // next starts from zero state.
        clearIfNotFinite (l);
        clearIfNotFinite (r);
    }
}

void BiquadFilter::processBuffer (juce::AudioBuffer<float>& buffer)
{
    // Channels beyond the second have no state and are left untouched.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (state.size()));
    const auto numSamples = buffer.getNumSamples();

    if (numChannels == 2)
    {
        processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
        clearIfNotFinite (state[0]);
        clearIfNotFinite (state[1]);
        return;
    }

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& s = state[static_cast<size_t> (channel)];
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = step (s, samples[i]);

        clearIfNotFinite (s);
    }
}

float BiquadFilter::processSample (float sample, int channel)
{
    // A channel without state, negative ones included, gets its sample back unfiltered.
    if (! juce::isPositiveAndBelow (channel, static_cast<int> (state.size())))
        return sample;

    return processSampleDirectly (sample, static_cast<size_t> (channel));
}
