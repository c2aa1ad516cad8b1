#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** Runs a stage at a whole multiple of the sample rate: a linear-phase windowed-sinc
    interpolator up, the caller's processing at the higher rate in place, and the same
    kind of filter down. Both filters pass up to a fraction of the base rate (0.42: 20 kHz
    at 48 kHz) and stop from another (0.58: whatever would fold back below 20 kHz), so
    what the processing makes above the base rate's Nyquist frequency is removed before
    it can fold back into the audio band.

    The two filters' lengths are chosen so the stage delays the signal by a whole number
    of base-rate samples, which a host can be told and a dry path can match exactly. A
    stage whose processing itself delays by half a high-rate sample (a first-order
    antiderivative curve does) asks for that to be counted in. */
class Oversampler
{
public:
    struct Design
    {
        double passEdge = 0.42, stopEdge = 0.58; // fractions of the base rate
        double stopbandDb = 70.0;
    };

    void prepare (int factor, Design design, int numChannels, int maximumBlockSize, bool processingDelaysHalfASample);

    /** The delay a stage of this factor and design has once prepared, known before: a host
        is told it before any preparation. */
    static int latencyFor (int factor, Design design) noexcept;
    void reset() noexcept;

    int getFactor() const noexcept { return factor; }

    /** The delay of the whole stage, in base-rate samples. */
    int getLatencySamples() const noexcept { return latency; }

    /** Interpolates numSamples base-rate samples of a channel to numSamples * factor
        samples and returns where they lie, for the caller to process in place. */
    float* upsample (int channel, const float* input, int numSamples) noexcept;

    /** Filters the channel's processed high-rate samples and writes numSamples base-rate
        samples. */
    void downsample (int channel, float* output, int numSamples) noexcept;

    /** The filters, at the high rate, for tests. */
    const std::vector<float>& getUpFilter() const noexcept { return upFilter; }
    const std::vector<float>& getDownFilter() const noexcept { return downFilter; }

private:
    struct ChannelState
    {
        std::vector<float> input;  // the up filter's history, then the block
        std::vector<float> high;   // the down filter's history, then the block at the high rate
    };

    int factor = 1;
    int latency = 0;
    int tapsPerPhase = 0;
    int downHistory = 0;
    std::vector<float> upFilter, downFilter;
    std::vector<std::vector<float>> upPhases; // per phase, taps reversed for a forward dot product
    std::vector<float> downReversed;
    std::vector<ChannelState> channels;
};
