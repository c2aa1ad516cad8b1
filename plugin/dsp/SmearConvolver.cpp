/*
 * Convolves the input with generated noise and multiplies the result by an envelope of the
 * unprocessed input. initialize makes the response for the sample rate, loads it and derives the
 * envelope coefficients. Each block is copied before the convolver overwrites it, and the copy
 * drives the envelope.
 */
#include "SmearConvolver.h"

#include "CounterNoise.h"

juce::AudioBuffer<float> SmearConvolver::generateResponse (double rate)
{
    const auto length = static_cast<int> (0.5 * rate);
    juce::AudioBuffer<float> response (2, length);
    std::uint32_t counter = 0;

    for (int c = 0; c < 2; ++c)
    {
        auto* samples = response.getWritePointer (c);

        for (int i = 0; i < length; ++i)
        {
            const auto noise = CounterNoise::at (counter);
            // The counter runs on into the second channel, so the two channels get different
            // noise.
            counter += CounterNoise::counterStep;

            // Falls from -6 dB at the first sample to -100 dB at the last, which becomes exact
            // zero. With the factor 2 below, the first sample's gain is 2 * 0.501, about 1.
            const auto levelDb = -6.0 - 94.0 * i / static_cast<double> (length - 1);
            samples[i] = levelDb <= -100.0 ? 0.0f : static_cast<float> (2.0 * noise * std::pow (10.0, levelDb / 20.0));
        }
    }

    return response;
}

void SmearConvolver::initialize (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    omega = -juce::MathConstants<double>::twoPi * 1000.0 / sampleRate;
    noiseResponse = generateResponse (sampleRate);

    convolver.prepare (spec);
    convolver.loadIr (noiseResponse);

    // The distance to the peak shrinks to exp (-2 pi), about 0.2 %, over the set time. At 48 kHz,
    // 5 ms is 240 samples and the coefficient about 0.974; a time near zero gives 0, which follows
    // at once.
    attackCoeff = attackMs < 0.001f ? 0.0f : static_cast<float> (std::exp (omega / attackMs));
    releaseCoeff = releaseMs < 0.001f ? 0.0f : static_cast<float> (std::exp (omega / releaseMs));
    envelope.assign (spec.numChannels, 0.0f);
    detectorCopy.setSize (2, static_cast<int> (spec.maximumBlockSize), false, true, true);
}

bool SmearConvolver::isAtRest() const noexcept
{
    // Tested first, because a waiting response or a running ramp needs processing even if nothing
    // has run since the flag was cleared.
    if (convolver.hasResponsePending() || isRamping())
        return false;

    return ! hasRunSinceCleared()
           || (convolver.isAtRest() && std::all_of (envelope.begin(), envelope.end(), [] (float e) { return e == 0.0f; }));
}

void SmearConvolver::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (envelope.size()));
    const auto numSamples = buffer.getNumSamples();
    const auto detectorChannels = juce::jmin (buffer.getNumChannels(), detectorCopy.getNumChannels());

    detectorCopy.setSize (detectorCopy.getNumChannels(), numSamples, false, false, true);

    // Must happen before the convolution, which works in place. A cleared input is passed on as a
    // cleared copy, so the peak search below can be skipped while the envelope still releases.
    if (buffer.hasBeenCleared())
        detectorCopy.clear();
    else
        for (int c = 0; c < detectorChannels; ++c)
            detectorCopy.copyFrom (c, 0, buffer, c, 0, numSamples);

    convolver.process (buffer);

    const auto silentDetector = detectorCopy.hasBeenCleared();

    // one detector for every channel: its peak is found once per sample
    auto* const* channels = buffer.getArrayOfWritePointers();

    for (int j = 0; j < numSamples; ++j)
    {
        auto peak = 0.0f;

        if (! silentDetector)
            for (int d = 0; d < detectorChannels; ++d)
                peak = juce::jmax (peak, std::abs (detectorCopy.getReadPointer (d)[j]));

        for (int c = 0; c < numChannels; ++c)
        {
            auto& level = envelope[static_cast<size_t> (c)];
            // The coefficient is the share of the old distance that remains: from level 0 towards
            // peak 1 with 0.974, the new level is 0.026.
            level = peak + (level - peak) * (peak > level ? attackCoeff : releaseCoeff);
            channels[c][j] *= level;
        }
    }
}
