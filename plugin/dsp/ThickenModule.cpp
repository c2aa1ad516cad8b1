/*
 * Chains input gain, spreader, smear, tone filter and mono fold into one branch. The gain and
 * level measurement form a separate step ahead of the effects, and the dry path is silence. The
 * tone filter's cutoff is derived from both the tone and the high cut, so either setter
 * recalculates it.
 */
#include "ThickenModule.h"

ThickenModule::ThickenModule()
{
    toneFilter.type = HighOrderFilter::lowPass;
    toneFilter.order = 1;
}

void ThickenModule::settleParts() noexcept
{
    // The casts give the differently typed blocks one pointer type, which the braced list needs.
    for (zavida::MixableEffectBase* block : { static_cast<zavida::MixableEffectBase*> (&inputGain),
                                              static_cast<zavida::MixableEffectBase*> (&spreader),
                                              static_cast<zavida::MixableEffectBase*> (&smear),
                                              static_cast<zavida::MixableEffectBase*> (&toneFilter),
                                              static_cast<zavida::MixableEffectBase*> (&stereoToMono) })
        block->settle();
}

void ThickenModule::initialize (const juce::dsp::ProcessSpec& spec)
{
    inputGain.prepare (spec);
    smear.prepare (spec);
    toneFilter.prepare (spec);
    spreader.prepare (spec);
    stereoToMono.prepare (spec);
}

void ThickenModule::setIsPowered (bool flag)
{
    if (flag != moduleOn)
        return;

    MixableEffectBase::setIsPowered (moduleOn);

    for (zavida::MixableEffectBase* block : { static_cast<zavida::MixableEffectBase*> (&inputGain),
                                              static_cast<zavida::MixableEffectBase*> (&spreader),
                                              static_cast<zavida::MixableEffectBase*> (&smear),
                                              static_cast<zavida::MixableEffectBase*> (&toneFilter) })
        block->setIsPowered (moduleOn);
}

void ThickenModule::preProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    inputGain.process (buffer);
    // Measured after the input gain and before the effects, so the levels show what enters the
    // spreader.
    measureLevels (buffer);
}

void ThickenModule::processBuffer (juce::AudioBuffer<float>& buffer)
{
    spreader.process (buffer);
    smear.process (buffer);
    toneFilter.process (buffer);
    // Comes last so that it narrows the image made by all the stages before it.
    stereoToMono.process (buffer);
}

void ThickenModule::processBufferDry (juce::AudioBuffer<float>& buffer)
{
    // Silence in place of the input keeps the unprocessed signal out of this parallel branch.
    if (! buffer.hasBeenCleared())
        buffer.clear();
}

void ThickenModule::setTone (float percent)
{
    tone = percent;
    updateToneFilter();
}

void ThickenModule::setHighCut (float hz)
{
    // The spreader's processing does not read this value; it is kept there for the tone filter's
    // cutoff.
    spreader.highCutHz = hz;
    updateToneFilter();
}

void ThickenModule::updateToneFilter()
{
    // Each 25 percent of tone lowers the cutoff by an octave: from a high cut of 20 kHz, 50
    // percent gives 5 kHz and 100 percent 1.25 kHz.
    const auto cutoff = static_cast<double> (spreader.highCutHz) / std::exp2 (4.0 * static_cast<double> (tone) / 100.0);

    if (juce::approximatelyEqual (cutoff, toneFilter.frequency))
        return;

    toneFilter.frequency = cutoff;
    toneFilter.updateFilters();
}
