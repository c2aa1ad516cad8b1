#pragma once

#include "ExponentialRateSmoother.h"
#include "LinearDelay.h"

#include <zavida_core/zavida_core.h>

/** Widens the image with a short echo added to the first channel and taken from the others. */
class StereoSpreader : public zavida::MixableEffectBase
{
public:
    StereoSpreader();

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    /** The spread amount arrived (or not run since its run flag was cleared); the line is
        short enough to have emptied by the time a silent chain asks. */
    bool isAtRest() const noexcept
    {
        return ! hasRunSinceCleared()
               || std::all_of (spreadSmoother.state.begin(), spreadSmoother.state.end(), [this] (float a) { return a == spreadAmount; });
    }

    /** When the line holds only silence, the spread glides in from nothing again, as in a
        new instance (a song started over silence sounds the same wherever it starts). */
    void restartOverSilence() noexcept
    {
        if (samplesSinceSound > static_cast<std::uint64_t> (line.getMaximumDelayInSamples()))
        {
            std::fill (spreadSmoother.state.begin(), spreadSmoother.state.end(), 0.0f);
            startingUp = true;
        }
    }

    LinearDelay line;
    float delayMs = 7.5f;
    float spreadAmount = 0.0f;
    ExponentialRateSmoother spreadSmoother;
    float highCutHz = 20000.0f;

protected:
    /** The spread at its amount, unless it is still gliding in from nothing as a new
        stream's does: that is the stream's start, which runs its course. */
    void settleParts() noexcept override
    {
        if (! startingUp)
            std::fill (spreadSmoother.state.begin(), spreadSmoother.state.end(), spreadAmount);
    }

private:
    static constexpr std::uint64_t longSilence = std::uint64_t { 1 } << 48;

    double sampleRate = 48000.0;
    std::uint64_t samplesSinceSound = longSilence; // since the line last took in anything but silence
    bool startingUp = true; // the spread glides in from nothing, as in a new stream
};
