#include "SingleSplit.h"

SingleSplit::SingleSplit()
{
    for (auto* filter : { &lowPass1, &lowPass2 })
        filter->type = HighOrderFilter::lowPass;

    for (auto* filter : { &highPass1, &highPass2 })
        filter->type = HighOrderFilter::highPass;
}

void SingleSplit::init (const juce::dsp::ProcessSpec& spec)
{
    for (auto* filter : { &lowPass1, &lowPass2, &highPass1, &highPass2 })
        filter->prepare (spec);

    const auto numChannels = static_cast<int> (spec.numChannels);
    const auto numSamples = static_cast<int> (spec.maximumBlockSize);
    lowBuffer.setSize (numChannels, numSamples, false, true, true);
    highBuffer.setSize (numChannels, numSamples, false, true, true);
}

void SingleSplit::setSplitFrequency (float hz)
{
    for (auto* filter : { &lowPass1, &lowPass2, &highPass1, &highPass2 })
    {
        if (juce::approximatelyEqual (filter->frequency, static_cast<double> (hz)))
            continue;

        filter->frequency = hz;
        filter->updateFilters();
    }
}

void SingleSplit::splitBuffer (const juce::AudioBuffer<float>& buffer)
{
    lowBuffer.makeCopyOf (buffer, true);
    lowPass1.process (lowBuffer);
    lowPass2.process (lowBuffer);

    highBuffer.makeCopyOf (buffer, true);
    highPass1.process (highBuffer);
    highPass2.process (highBuffer);
    highBuffer.applyGain (-1.0f);
}
