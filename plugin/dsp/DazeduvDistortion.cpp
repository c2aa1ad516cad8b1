#include "DazeduvDistortion.h"
#include "VectorMath.h"

namespace
{
    // 0.462 (e + 1)(e - 1): the curves' full-scale factor
    constexpr double e = 2.718281828459045;
    constexpr double shapeScale = 0.462 * (e + 1.0) * (e - 1.0);

    // the tone curve's harmonics are faint (the third about 46 dB down at full scale):
    // twice the rate and a shorter filter keep them out of the audio band
    constexpr int toneOversampling = 2;
    const Oversampler::Design driveDesign { 0.42, 0.58, 70.0 };
    const Oversampler::Design toneDesign { 0.42, 0.58, 50.0 };
}

DazeduvDistortion::DazeduvDistortion()
{
    lowSplit.setSplitFrequency (600.0f);
    lowSplitDry.setSplitFrequency (600.0f);
}

void DazeduvDistortion::initialize (const juce::dsp::ProcessSpec& spec)
{
    for (auto* split : { &lowSplit, &toneSplit, &lowSplitDry, &toneSplitDry })
        split->init (spec);

    outputGain.prepare (spec);

    const auto numChannels = static_cast<int> (juce::jmin<juce::uint32> (spec.numChannels, 2));
    const auto blockSize = static_cast<int> (spec.maximumBlockSize);

    for (int q = high; q < numQualities; ++q)
    {
        auto& stages = oversampledStages[static_cast<size_t> (q - 1)];
        stages.drive.prepare (driveOversampling (q), driveDesign, numChannels, blockSize, true);
        stages.tone.prepare (toneOversampling, toneDesign, numChannels, blockSize, false);
    }

    lastShaped = {};
}

int DazeduvDistortion::driveOversampling (int qualityToAsk) noexcept
{
    return qualityToAsk == ultra ? 8 : qualityToAsk == high ? 4 : 1;
}

void DazeduvDistortion::setQuality (int newQuality) noexcept
{
    newQuality = juce::jlimit (0, numQualities - 1, newQuality);

    if (newQuality == quality)
        return;

    quality = newQuality;

    // a mode starts from silence rather than from what it last heard, however long ago
    if (quality != normal)
    {
        auto& stages = oversampledStages[static_cast<size_t> (quality - 1)];
        stages.drive.reset();
        stages.tone.reset();
        lastShaped = {};
    }
}

int DazeduvDistortion::getLatencySamples (int qualityToAsk) const noexcept
{
    if (qualityToAsk <= normal || qualityToAsk >= numQualities)
        return 0;

    // what the stages have once prepared, known before any preparation
    return Oversampler::latencyFor (driveOversampling (qualityToAsk), driveDesign)
           + Oversampler::latencyFor (toneOversampling, toneDesign);
}

void DazeduvDistortion::setToneSplitFrequency (float hz)
{
    toneSplit.setSplitFrequency (hz);
    toneSplitDry.setSplitFrequency (hz);
}

// (e^x - 1) / (e^x + 1) is tanh (x / 2); written as tanh it stays finite for any input.
double DazeduvDistortion::driveShape (double x, double a) noexcept
{
    return driveShape (x, a, std::tanh (a));
}

double DazeduvDistortion::driveShape (double x, double a, double tanhOfA) noexcept
{
    const auto u = shapeScale * std::tanh (x / 2.0);
    return std::tanh (a * u) / tanhOfA;
}

double DazeduvDistortion::toneShape (double x) noexcept
{
    return shapeScale * std::tanh (x / 4.0);
}

void DazeduvDistortion::copyBand (const juce::AudioBuffer<float>& band, juce::AudioBuffer<float>& destination)
{
    for (int channel = 0; channel < destination.getNumChannels(); ++channel)
        destination.copyFrom (channel, 0, band, channel, 0, destination.getNumSamples());
}

void DazeduvDistortion::sumBands (const SingleSplit& split, juce::AudioBuffer<float>& destination)
{
    for (int channel = 0; channel < destination.getNumChannels(); ++channel)
    {
        destination.copyFrom (channel, 0, split.lowBuffer, channel, 0, destination.getNumSamples());
        destination.addFrom (channel, 0, split.highBuffer, channel, 0, destination.getNumSamples());
    }
}

void DazeduvDistortion::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    // the curves take only the band above the low split, and the tone only the band below
    // the tone split: the other bands are never computed
    lowSplit.fillHighBand (buffer);
    copyBand (lowSplit.highBuffer, buffer);

    if (quality != normal && buffer.getNumChannels() <= 2)
    {
        processCurvesOversampled (buffer, oversampledStages[static_cast<size_t> (quality - 1)]);
        outputGain.process (buffer);
        return;
    }

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        driveCurve (buffer.getWritePointer (channel), numSamples, driveGain);

    toneSplit.fillLowBand (buffer);
    copyBand (toneSplit.lowBuffer, buffer);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        toneCurve (buffer.getWritePointer (channel), numSamples);

    outputGain.process (buffer);
}

void DazeduvDistortion::processCurvesOversampled (juce::AudioBuffer<float>& buffer, Stages& stages)
{
    const auto numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        auto* fast = stages.drive.upsample (channel, samples, numSamples);
        driveCurveByAntiderivative (fast, numSamples * stages.drive.getFactor(), static_cast<size_t> (channel));
        stages.drive.downsample (channel, samples, numSamples);
    }

    toneSplit.fillLowBand (buffer);
    copyBand (toneSplit.lowBuffer, buffer);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        auto* fast = stages.tone.upsample (channel, samples, numSamples);
        toneCurve (fast, numSamples * stages.tone.getFactor());
        stages.tone.downsample (channel, samples, numSamples);
    }
}

void DazeduvDistortion::driveCurveByAntiderivative (float* samples, int numSamples, size_t channel) noexcept
{
    // The drive curve is tanh (a u) / tanh (a) of u = k tanh (x / 2). The outer tanh is
    // the hard one; its antiderivative, log cosh (a u) / (a tanh (a)), gives the curve's
    // mean between two successive values of u, (G (u1) - G (u0)) / (u1 - u0), which is
    // what a continuous signal through the curve would average to over the step. Where
    // u barely moves the quotient would only cancel; the curve at the midpoint is then
    // the same mean to far below the signal's precision. This averaging delays by half a
    // sample, which the stage counts in its latency.
    const auto a = driveGain;
    const auto tanhOfA = std::tanh (a);
    const auto scale = 1.0 / (a * tanhOfA);
    constexpr double closeEnough = 1.0e-6;
    constexpr int chunk = 256;
    std::array<double, chunk> shaped {}, integral {};
    auto previousU = lastShaped[channel];

    // the last value's antiderivative at this block's drive: a drive that moved since
    // would otherwise put two curves into one quotient
    auto previousG = a * previousU;
    VectorMath::logCoshInPlace (&previousG, 1);
    previousG *= scale;

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto count = juce::jmin (chunk, numSamples - start);
        const auto* x = samples + start;

        for (int i = 0; i < count; ++i)
            shaped[static_cast<size_t> (i)] = static_cast<double> (x[i]) / 2.0;

        VectorMath::tanhInPlace (shaped.data(), count);

        for (int i = 0; i < count; ++i)
        {
            shaped[static_cast<size_t> (i)] *= shapeScale;
            integral[static_cast<size_t> (i)] = a * shaped[static_cast<size_t> (i)];
        }

        VectorMath::logCoshInPlace (integral.data(), count);

        for (int i = 0; i < count; ++i)
        {
            const auto u = shaped[static_cast<size_t> (i)];
            const auto g = integral[static_cast<size_t> (i)] * scale;
            const auto step = u - previousU;

            samples[start + i] = static_cast<float> (std::abs (step) > closeEnough ? (g - previousG) / step
                                                                                    : std::tanh (a * 0.5 * (u + previousU)) / tanhOfA);
            previousU = u;
            previousG = g;
        }
    }

    lastShaped[channel] = previousU;
}

void DazeduvDistortion::driveCurve (float* samples, int numSamples, double a) noexcept
{
    // the normalising tanh depends on the drive alone: once per block, not per sample
    const auto outerScale = static_cast<float> (a * shapeScale);
    const auto normalise = static_cast<float> (1.0 / std::tanh (a));

    juce::FloatVectorOperations::multiply (samples, 0.5f, numSamples);
    VectorMath::tanhInPlace (samples, numSamples);
    juce::FloatVectorOperations::multiply (samples, outerScale, numSamples);
    VectorMath::tanhInPlace (samples, numSamples);
    juce::FloatVectorOperations::multiply (samples, normalise, numSamples);
}

void DazeduvDistortion::toneCurve (float* samples, int numSamples) noexcept
{
    juce::FloatVectorOperations::multiply (samples, 0.25f, numSamples);
    VectorMath::tanhInPlace (samples, numSamples);
    juce::FloatVectorOperations::multiply (samples, static_cast<float> (shapeScale), numSamples);
}

void DazeduvDistortion::processBufferDry (juce::AudioBuffer<float>& buffer)
{
    lowSplitDry.splitBuffer (buffer);
    sumBands (lowSplitDry, buffer);
    toneSplitDry.splitBuffer (buffer);
    sumBands (toneSplitDry, buffer);
}
