#include "DazeduvDistortion.h"
#include "PairTanh.h"

namespace
{
    // 0.462 (e + 1)(e - 1): the curves' full-scale factor
    constexpr double e = 2.718281828459045;
    constexpr double shapeScale = 0.462 * (e + 1.0) * (e - 1.0);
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

    // the normalising tanh depends on the drive alone: once per block, not per sample
    const auto a = driveGain;
    const auto tanhOfA = std::tanh (a);

    // the curves two samples at a time, through the two-lane tanh
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; i += 2)
        {
            const auto hasSecond = i + 1 < numSamples;
            auto first = static_cast<double> (samples[i]) / 2.0;
            auto second = hasSecond ? static_cast<double> (samples[i + 1]) / 2.0 : 0.0;
            pairTanh (first, second);
            first = a * (shapeScale * first);
            second = a * (shapeScale * second);
            pairTanh (first, second);
            samples[i] = static_cast<float> (first / tanhOfA);

            if (hasSecond)
                samples[i + 1] = static_cast<float> (second / tanhOfA);
        }
    }

    toneSplit.fillLowBand (buffer);
    copyBand (toneSplit.lowBuffer, buffer);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; i += 2)
        {
            const auto hasSecond = i + 1 < numSamples;
            auto first = static_cast<double> (samples[i]) / 4.0;
            auto second = hasSecond ? static_cast<double> (samples[i + 1]) / 4.0 : 0.0;
            pairTanh (first, second);
            samples[i] = static_cast<float> (shapeScale * first);

            if (hasSecond)
                samples[i + 1] = static_cast<float> (shapeScale * second);
        }
    }

    outputGain.process (buffer);
}

void DazeduvDistortion::processBufferDry (juce::AudioBuffer<float>& buffer)
{
    lowSplitDry.splitBuffer (buffer);
    sumBands (lowSplitDry, buffer);
    toneSplitDry.splitBuffer (buffer);
    sumBands (toneSplitDry, buffer);
}
