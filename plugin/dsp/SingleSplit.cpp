/*
 * Copies the input into two band buffers and filters each in place through its own pair of
 * filters. init must come before splitting, since it prepares the filters and sizes the buffers;
 * the filters carry their state from block to block, so blocks must arrive in order.
 */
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
    // runInSeries takes its joint route only for blocks up to this size.
    preparedBlockSize = numSamples;
    lowBuffer.setSize (numChannels, numSamples, false, true, true);
    highBuffer.setSize (numChannels, numSamples, false, true, true);
}

void SingleSplit::setSplitFrequency (float hz)
{
    for (auto* filter : { &lowPass1, &lowPass2, &highPass1, &highPass2 })
    {
        // Skips the coefficient calculation when the frequency has not moved.
        if (juce::approximatelyEqual (filter->frequency, static_cast<double> (hz)))
            continue;

        filter->frequency = hz;
        filter->updateFilters();
    }
}

void SingleSplit::runInSeries (HighOrderFilter& first, HighOrderFilter& second, juce::AudioBuffer<float>& band)
{
    // two steady filters in series are one cascade of their sections
    if (band.getNumChannels() == 2 && band.getNumSamples() <= preparedBlockSize)
    {
        std::array<BiquadFilter*, 2 * HighOrderFilter::numSections> on {};
        size_t count = 0;

        // If either filter declines, the partly filled list is dropped and both filters run one
        // after the other below.
        if (first.appendSteadySections (on, count) && second.appendSteadySections (on, count))
        {
            BiquadFilter::processCascade (on.data(), count, band.getWritePointer (0), band.getWritePointer (1),
                                          band.getNumSamples());
            return;
        }
    }

    first.process (band);
    second.process (band);
}

void SingleSplit::splitBuffer (const juce::AudioBuffer<float>& buffer)
{
    fillLowBand (buffer);
    fillHighBand (buffer);
}

void SingleSplit::fillLowBand (const juce::AudioBuffer<float>& buffer)
{
    // The copy takes the input's size but reuses the memory from init when it is large enough.
    lowBuffer.makeCopyOf (buffer, true);
    runInSeries (lowPass1, lowPass2, lowBuffer);
}

void SingleSplit::fillHighBand (const juce::AudioBuffer<float>& buffer)
{
    highBuffer.makeCopyOf (buffer, true);
    runInSeries (highPass1, highPass2, highBuffer);
    // Two first-order high-passes in series end up half a turn from the low band at the split
    // frequency. Without the inversion the bands would cancel there when summed; with it they add
    // up to a flat level.
    highBuffer.applyGain (-1.0f);
}
