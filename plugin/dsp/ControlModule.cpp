#include "ControlModule.h"

ControlModule::ControlModule()
{
    outputGain.processor.setRampDurationSeconds (0.02);

    lowCut.type = HighOrderFilter::highPass;
    lowCut.order = 4;
    highCut.type = HighOrderFilter::lowPass;
    highCut.order = 4;

    sidechainFilter.type = HighOrderFilter::highPass;
    sidechainFilter.order = 1;
    sidechainFilter.frequency = 400.0;

    chopCompressor.setRatio (8.0f);
    chopCompressor.setKnee (6.0f);
    chopCompressor.setAttack (3.0f);
    chopCompressor.setSidechain (&sidechainBuffer);

    chopLimiter.setLimiterMode (true);
    chopLimiter.setKnee (6.0f);
    chopLimiter.setAttack (0.0f);
    chopLimiter.setRelease (10.0f);
}

void ControlModule::initialize (const juce::dsp::ProcessSpec& spec)
{
    inputGain.prepare (spec);
    lowCut.prepare (spec);
    highCut.prepare (spec);
    distortion.prepare (spec);
    chopCompressor.prepare (spec);
    outputGain.prepare (spec);
    sidechainBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize), false, true, true);
    sidechainFilter.prepare (spec);
    chopLimiter.prepare (spec);
}

void ControlModule::setIsPowered (bool flag)
{
    if (flag != moduleOn)
        return;

    MixableEffectBase::setIsPowered (moduleOn);

    for (zavida::MixableEffectBase* block : { static_cast<zavida::MixableEffectBase*> (&inputGain),
                                              static_cast<zavida::MixableEffectBase*> (&lowCut),
                                              static_cast<zavida::MixableEffectBase*> (&highCut),
                                              static_cast<zavida::MixableEffectBase*> (&distortion),
                                              static_cast<zavida::MixableEffectBase*> (&chopCompressor),
                                              static_cast<zavida::MixableEffectBase*> (&chopLimiter) })
        block->setIsPowered (moduleOn);
}

void ControlModule::preProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    inputGain.process (buffer);
    measureLevels (buffer);
}

void ControlModule::processBuffer (juce::AudioBuffer<float>& buffer)
{
    lowCut.process (buffer);
    highCut.process (buffer);
    distortion.process (buffer);

    const auto numSamples = buffer.getNumSamples();
    sidechainBuffer.setSize (buffer.getNumChannels(), numSamples, false, false, true);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        sidechainBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    sidechainFilter.process (sidechainBuffer);
    chopCompressor.setSidechain (&sidechainBuffer);

    chopCompressor.process (buffer);
    chopLimiter.process (buffer);
    outputGain.process (buffer);
}

float ControlModule::getGainReductionDb() const noexcept
{
    return chopCompressor.getGainReductionDb() + chopLimiter.getGainReductionDb();
}
