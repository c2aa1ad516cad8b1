#pragma once

#include <zavida_core/zavida_core.h>

/** One second-order section with a selectable design, computed and run in double
    precision. Holds state for two channels. */
class BiquadFilter : public zavida::MixableEffectBase
{
public:
    enum Design
    {
        firstOrderLowPass = 0,
        firstOrderHighPass = 2,
        secondOrderHighPass = 3,
        matchedFirstOrderLowPass = 7,
        matchedSecondOrderLowPass = 8,
        lowShelf = 12,
        highShelf = 13
    };

    struct Coefficients
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    /** The highest cut-off a design is given, as a fraction of the sample rate.
        Bilinear high-passes turn unstable as their cut-off reaches half the sample rate. */
    static constexpr double maximumFrequencyRatio = 0.49;

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    float processSample (float sample, int channel) override;

    void updateCoefficients();

    /** Changes what differs (approximately) and recomputes only then. */
    void configure (int newType, double newFrequency, double newQ, double newGainDb);

    static Coefficients design (int type, double frequency, double q, double gainDb, double sampleRate);

    int getType() const noexcept { return type; }
    double getFrequency() const noexcept { return frequency; }
    double getQ() const noexcept { return q; }
    double getGainDb() const noexcept { return gainDb; }
    const Coefficients& getCoefficients() const noexcept { return coefficients; }

    void resetState() noexcept;

    /** What processSample() does for a channel it holds, without the way through the
        base class: for a caller that runs a steady filter sample by sample. */
    float processSampleDirectly (float sample, size_t channel) noexcept
    {
        auto& s = state[channel];
        const auto output = step (s, sample);
        clearIfNotFinite (s);
        return output;
    }

    /** Runs sections one after the other over a stereo block, sample by sample in one
        loop rather than section by section, so that their feedback chains overlap. Each
        section computes and rounds exactly as its own processBuffer would. */
    static void processCascade (BiquadFilter* const* sections, size_t count, float* left, float* right, int numSamples) noexcept;

private:
    struct ChannelState
    {
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    };

    float step (ChannelState& s, float input) const noexcept
    {
        const auto x = static_cast<double> (input);
        const auto& c = coefficients;
        const auto y = c.b0 * x + c.b1 * s.x1 + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        return static_cast<float> (y);
    }

    static void clearIfNotFinite (ChannelState& s) noexcept
    {
        // One non-finite sample would otherwise circulate in the feedback path for ever.
        if (! (std::isfinite (s.y1) && std::isfinite (s.y2) && std::isfinite (s.x1) && std::isfinite (s.x2)))
            s = {};
    }
    void processStereo (float* left, float* right, int numSamples) noexcept;

    int type = 0;
    double frequency = 20.0;
    double sampleRate = 44100.0;
    double q = 0.707;
    double gainDb = 0.0;
    Coefficients coefficients;
    std::array<ChannelState, 2> state {};
};
