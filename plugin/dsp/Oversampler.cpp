#include "Oversampler.h"

namespace
{
    /** A Kaiser-windowed sinc of any length, centred on (length - 1) / 2 so that it is
        symmetric, cut at the middle of the transition band, with a gain of gain. */
    std::vector<float> lowPass (int length, int factor, const Oversampler::Design& design, double gain)
    {
        const auto cutoff = 0.5 * (design.passEdge + design.stopEdge) / factor; // of the high rate
        const auto beta = design.stopbandDb > 50.0 ? 0.1102 * (design.stopbandDb - 8.7)
                                                   : 0.5842 * std::pow (design.stopbandDb - 21.0, 0.4) + 0.07886 * (design.stopbandDb - 21.0);
        const auto centre = 0.5 * (length - 1);
        std::vector<double> window (static_cast<size_t> (length));
        juce::dsp::WindowingFunction<double>::fillWindowingTables (window.data(), window.size(),
                                                                   juce::dsp::WindowingFunction<double>::kaiser, false, beta);
        std::vector<float> taps (static_cast<size_t> (length));

        for (int i = 0; i < length; ++i)
        {
            const auto x = i - centre;
            const auto sinc = x == 0.0 ? 2.0 * cutoff : std::sin (juce::MathConstants<double>::twoPi * cutoff * x) / (juce::MathConstants<double>::pi * x);
            taps[static_cast<size_t> (i)] = static_cast<float> (gain * sinc * window[static_cast<size_t> (i)]);
        }

        return taps;
    }

   #if defined (__x86_64__) && defined (__GLIBC__) && ! defined (__clang__)
    // built also for AVX2 and picked when the library is loaded
    #define DAZEDUV_DOT_CLONES __attribute__ ((target_clones ("avx2", "default")))
   #else
    #define DAZEDUV_DOT_CLONES
   #endif

    /** The dot product of two runs of a whole multiple of sixteen floats (the filters are
        padded to that), sixteen lanes at a time in two sums, so the loop is neither one
        long chain of additions nor scalar. */
    DAZEDUV_DOT_CLONES float dot (const float* a, const float* b, int n) noexcept
    {
        using Lanes = float __attribute__ ((vector_size (32)));
        Lanes sum0 {}, sum1 {}, x0, y0, x1, y1;

        for (int i = 0; i < n; i += 16)
        {
            std::memcpy (&x0, a + i, sizeof (Lanes));
            std::memcpy (&y0, b + i, sizeof (Lanes));
            std::memcpy (&x1, a + i + 8, sizeof (Lanes));
            std::memcpy (&y1, b + i + 8, sizeof (Lanes));
            sum0 += x0 * y0;
            sum1 += x1 * y1;
        }

        const auto lanes = sum0 + sum1;
        return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    }
}

int Oversampler::latencyFor (int stageFactor, Design design) noexcept
{
    // The length a Kaiser window needs for the transition band and stopband, in high-rate
    // taps; then the whole base-rate delay that covers it. The up filter's delay, the
    // processing's and the down filter's add up to (latency + 1) * factor - 1 high-rate
    // samples, the down filter reading up to the last high-rate sample of each base one.
    stageFactor = juce::jmax (1, stageFactor);
    const auto transition = juce::MathConstants<double>::twoPi * (design.stopEdge - design.passEdge) / stageFactor;
    const auto needed = static_cast<int> (std::ceil ((design.stopbandDb - 7.95) / (2.285 * transition))) + 1;
    return juce::jmax (0, (needed + stageFactor - 1) / stageFactor - 1);
}

void Oversampler::prepare (int newFactor, Design design, int numChannels, int maximumBlockSize, bool processingDelaysHalfASample)
{
    factor = juce::jmax (1, newFactor);
    latency = latencyFor (factor, design);

    const auto sum = 2 * (latency + 1) * factor - (processingDelaysHalfASample ? 1 : 0);
    const auto upLength = (latency + 1) * factor;
    const auto downLength = sum - upLength;

    upFilter = lowPass (upLength, factor, design, factor);
    downFilter = lowPass (downLength, factor, design, 1.0);

    // Both filters are run as whole multiples of sixteen taps, the extra ones zero and
    // reaching further back: the products then never end in a scalar remainder.
    const auto roundUp = [] (int n) { return (n + 15) / 16 * 16; };
    tapsPerPhase = roundUp ((upLength + factor - 1) / factor);
    upPhases.assign (static_cast<size_t> (factor), std::vector<float> (static_cast<size_t> (tapsPerPhase), 0.0f));

    // high-rate output p of base sample n is the sum over k of h[k * factor + p] x[n - k]
    for (int p = 0; p < factor; ++p)
        for (int k = 0; k < tapsPerPhase; ++k)
        {
            const auto index = k * factor + p;
            upPhases[static_cast<size_t> (p)][static_cast<size_t> (tapsPerPhase - 1 - k)] = index < upLength ? upFilter[static_cast<size_t> (index)] : 0.0f;
        }

    downReversed.assign (static_cast<size_t> (roundUp (downLength) - downLength), 0.0f);
    downReversed.insert (downReversed.end(), downFilter.rbegin(), downFilter.rend());
    downHistory = static_cast<int> (downReversed.size()) - 1;

    channels.resize (static_cast<size_t> (juce::jmax (0, numChannels)));

    for (auto& channel : channels)
    {
        channel.input.assign (static_cast<size_t> (tapsPerPhase - 1 + maximumBlockSize), 0.0f);
        channel.high.assign (static_cast<size_t> (downHistory + maximumBlockSize * factor), 0.0f);
    }
}

void Oversampler::reset() noexcept
{
    for (auto& channel : channels)
    {
        std::fill (channel.input.begin(), channel.input.end(), 0.0f);
        std::fill (channel.high.begin(), channel.high.end(), 0.0f);
    }
}

float* Oversampler::upsample (int channel, const float* input, int numSamples) noexcept
{
    auto& state = channels[static_cast<size_t> (channel)];
    auto* history = state.input.data();
    const auto kept = tapsPerPhase - 1;
    std::copy (input, input + numSamples, history + kept);

    auto* high = state.high.data() + downHistory;

    for (int n = 0; n < numSamples; ++n)
        for (int p = 0; p < factor; ++p)
            high[n * factor + p] = dot (upPhases[static_cast<size_t> (p)].data(), history + n, tapsPerPhase);

    std::copy (history + numSamples, history + numSamples + kept, history);
    return high;
}

void Oversampler::downsample (int channel, float* output, int numSamples) noexcept
{
    auto& state = channels[static_cast<size_t> (channel)];
    auto* high = state.high.data();
    const auto length = downHistory + 1;

    // base sample n reads the high-rate samples up to the last one it was made into
    for (int n = 0; n < numSamples; ++n)
        output[n] = dot (downReversed.data(), high + (n + 1) * factor - 1 + downHistory - (length - 1), length);

    const auto used = numSamples * factor;
    std::copy (high + used, high + used + downHistory, high);
}
