#include "HighOrderFilter.h"

void HighOrderFilter::initialize (const juce::dsp::ProcessSpec& spec)
{
    // Sections are switched in and out before they are prepared, so that preparing sets
    // their power ramps where they end: a new stream starts with the sections it needs.
    updateFilters();

    for (auto& section : sections)
        section.prepare (spec);
}

void HighOrderFilter::updateFilters()
{
    const auto n = juce::jlimit (1, maximumOrder, order);
    const auto activeSections = (n + 1) / 2;
    const auto isOdd = (n % 2) == 1;
    const auto pi = juce::MathConstants<double>::pi;

    for (int k = 1; k <= static_cast<int> (numSections); ++k)
    {
        auto& section = sections[static_cast<size_t> (k - 1)];
        const auto isActive = k <= activeSections;

        // set every time: a section switched off before its first preparation must
        // still start its fade once its ramp exists
        section.setIsPowered (isActive);

        if (! isActive)
            continue;

        const auto isLastOfOdd = isOdd && k == activeSections;
        int design = 4;

        if (type == lowPass)
            design = isLastOfOdd ? BiquadFilter::matchedFirstOrderLowPass : BiquadFilter::matchedSecondOrderLowPass;
        else if (type == highPass)
            design = isLastOfOdd ? BiquadFilter::firstOrderHighPass : BiquadFilter::secondOrderHighPass;

        const auto butterworthQ = 1.0 / (2.0 * std::sin ((2 * k - 1) * pi / (2.0 * n)));
        const auto sectionQ = k == 1 ? (q / 0.7071067811865475) * butterworthQ : butterworthQ;

        // first-order sections ignore Q, so they keep theirs and are not recomputed for it
        section.configure (design,
                           static_cast<double> (static_cast<float> (frequency)),
                           isLastOfOdd ? section.getQ() : sectionQ,
                           static_cast<double> (static_cast<float> (gainDb)));
    }
}

void HighOrderFilter::processBuffer (juce::AudioBuffer<float>& buffer)
{
    // While no section fades in or out, the sections that are on run as one cascade,
    // sample by sample; the sections that are off would leave the block as it is.
    if (buffer.getNumChannels() == 2)
    {
        std::array<BiquadFilter*, numSections> on {};
        size_t count = 0;
        auto steady = true;

        for (auto& section : sections)
        {
            const auto pass = section.getNextPass();
            steady = steady && pass != NextPass::mixed;

            if (steady && pass == NextPass::wet)
                on[count++] = &section;
        }

        if (steady)
        {
            BiquadFilter::processCascade (on.data(), count, buffer.getWritePointer (0), buffer.getWritePointer (1),
                                          buffer.getNumSamples());
            return;
        }
    }

    for (auto& section : sections)
        section.process (buffer);
}

float HighOrderFilter::processSample (float sample, int channel)
{
    // sections switched off and faded out would hand the sample straight back
    for (auto& section : sections)
        if (! section.isIdleForSamples (channel))
            sample = section.process (sample, channel);

    return sample;
}
