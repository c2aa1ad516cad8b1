#include "Compressor.h"
#include "VectorMath.h"

namespace
{
    constexpr float silentDb = -100.0f;
}

void Compressor::initialize (const juce::dsp::ProcessSpec& spec)
{
    // a preparation starts a new stream: nothing of the last one is still being reduced
    envelope.assign (spec.numChannels, 0.0f);
    gainReductionDb.store (0.0f, std::memory_order_relaxed);
    sampleRate = static_cast<float> (spec.sampleRate);
    updateSteps();
}

void Compressor::takeEnvelopeFrom (const Compressor& other) noexcept
{
    if (envelope.empty() || other.envelope.empty())
        return;

    envelope.front() = other.envelope.front();
    gainReductionDb.store (other.gainReductionDb.load (std::memory_order_relaxed), std::memory_order_relaxed);
}

void Compressor::setThreshold (float db)
{
    threshold = db;
    updateKnee();
}

void Compressor::setKnee (float db)
{
    knee = db;
    updateKnee();
}

void Compressor::setRatio (float newRatio)
{
    ratio = newRatio;
    updateSlope();
}

void Compressor::setLimiterMode (bool on)
{
    limiterMode = on;
    updateSlope();
}

void Compressor::updateSlope()
{
    // a limiter holds the level at the threshold whatever the ratio
    slope = limiterMode ? 1.0f : 1.0f - 1.0f / ratio;
    updateQuietPeak();
}

void Compressor::updateQuietPeak()
{
    // Below the knee (at or below the threshold without one) nothing is reduced. A
    // detector peak under this linear bound is certainly there: its level in dB would lie
    // a thousandth of a dB or more below, far beyond the rounding of the logarithm, so
    // the logarithm need not be taken. Zero turns the shortcut off.
    const auto bound = knee > 0.0f ? kneeLower : threshold;
    quietPeak = slope >= 0.0f && bound > silentDb ? std::pow (10.0f, bound / 20.0f) * 0.9999f : 0.0f;
}

void Compressor::setAttack (float ms)
{
    attackMs = ms;
    updateSteps();
}

void Compressor::setRelease (float ms)
{
    releaseMs = ms;
    updateSteps();
}

void Compressor::updateKnee()
{
    kneeUpper = threshold + knee / 2.0f;
    kneeLower = threshold - knee / 2.0f;
    updateQuietPeak();
}

float Compressor::stepFor (float timeMs) const
{
    return timeMs == 0.0f ? 1.0e13f : slewRangeDb / (timeMs / (1000.0f / sampleRate));
}

void Compressor::updateSteps()
{
    attackStep = stepFor (attackMs);
    releaseStep = stepFor (releaseMs);
}

float Compressor::targetReduction (float level) const noexcept
{
    if (knee > 0.0f && kneeLower <= level && level <= kneeUpper)
    {
        const auto over = level - kneeLower;
        return slope * over * over / (2.0f * knee);
    }

    return juce::jmax (0.0f, slope * (level - threshold));
}

void Compressor::detectorPeaks (const juce::AudioBuffer<float>& buffer, int start, int count, float* peaks) const noexcept
{
    const auto& source = sidechain != nullptr ? *sidechain : buffer;
    const auto available = source.hasBeenCleared() || source.getNumChannels() == 0
                               ? 0 : juce::jlimit (0, count, source.getNumSamples() - start);

    std::fill (peaks, peaks + count, 0.0f);

    for (int channel = 0; channel < source.getNumChannels() && available > 0; ++channel)
    {
        const auto* samples = source.getReadPointer (channel, start);

        for (int i = 0; i < available; ++i)
            peaks[i] = juce::jmax (peaks[i], std::abs (samples[i]));
    }
}

void Compressor::processBuffer (juce::AudioBuffer<float>& buffer)
{
    if (envelope.empty())
        return;

    auto envelopeDb = envelope.front();
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    // In chunks: the detector's peaks and their levels for the chunk, then the envelope
    // sample by sample, then the gains for the chunk, applied to each channel in one
    // pass. The logarithms and powers go through the vector functions a chunk at a time.
    constexpr int chunk = 64;
    std::array<float, chunk> peaks {}, levels {}, reductions {};

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto count = juce::jmin (chunk, numSamples - start);
        detectorPeaks (buffer, start, count, peaks.data());

        // a silent peak reads as -100 dB
        for (int i = 0; i < count; ++i)
            levels[static_cast<size_t> (i)] = juce::jmax (peaks[static_cast<size_t> (i)], 1.0e-30f);

        VectorMath::log10InPlace (levels.data(), count);

        for (int i = 0; i < count; ++i)
        {
            const auto peak = peaks[static_cast<size_t> (i)];
            const auto level = juce::jmax (20.0f * levels[static_cast<size_t> (i)], silentDb);
            const auto target = peak < quietPeak ? 0.0f : targetReduction (level);

            // a non-finite detector level holds the envelope rather than poisoning it
            if (std::isfinite (target))
                envelopeDb = target > envelopeDb ? juce::jmin (envelopeDb + attackStep, target)
                                                 : juce::jmax (envelopeDb - releaseStep, target);

            reductions[static_cast<size_t> (i)] = envelopeDb;
        }

        auto& gains = levels;

        for (int i = 0; i < count; ++i)
            gains[static_cast<size_t> (i)] = -reductions[static_cast<size_t> (i)] / 20.0f;

        VectorMath::exp10InPlace (gains.data(), count);

        for (int i = 0; i < count; ++i)
            if (! (reductions[static_cast<size_t> (i)] < 100.0f))
                gains[static_cast<size_t> (i)] = 0.0f;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel, start);

            for (int i = 0; i < count; ++i)
                samples[i] *= gains[static_cast<size_t> (i)];
        }
    }

    envelope.front() = envelopeDb;
    gainReductionDb.store (-envelopeDb, std::memory_order_relaxed);
}
