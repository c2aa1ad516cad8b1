#include "FlavourModule.h"

#include "BufferMixing.h"

FlavourModule::FlavourModule()
{
    loadTarget->module = this;

    for (auto* stage : { &inputGain, &reverbLevel, &delayLevel })
        stage->processor.setRampDurationSeconds (0.02);

    tiltLow.configure (BiquadFilter::lowShelf, 1000.0, 0.5, 0.0);
    tiltHigh.configure (BiquadFilter::highShelf, 1000.0, 0.5, 0.0);
    returnHighPass.configure (BiquadFilter::secondOrderHighPass, 200.0, 0.707, 0.0);

    duckCompressor.setRatio (4.0f);
    duckCompressor.setKnee (0.0f);
    duckCompressor.setAttack (0.0f);
    duckCompressor.setRelease (360.0f);
}

FlavourModule::~FlavourModule()
{
    const std::lock_guard<std::mutex> guard (loadTarget->lock);
    loadTarget->module = nullptr;
}

void FlavourModule::initialize (const juce::dsp::ProcessSpec& spec)
{
    inputGain.prepare (spec);
    reverbLevel.prepare (spec);

    {
        const std::lock_guard<std::mutex> guard (tailsLock);
        ReverbTails::generate (spec.sampleRate, tails);
    }

    updateSelectedIr (false);

    for (zavida::MixableEffectBase* block : { static_cast<zavida::MixableEffectBase*> (&delay),
                                              static_cast<zavida::MixableEffectBase*> (&delayLevel),
                                              static_cast<zavida::MixableEffectBase*> (&tiltLow),
                                              static_cast<zavida::MixableEffectBase*> (&tiltHigh),
                                              static_cast<zavida::MixableEffectBase*> (&returnHighPass),
                                              static_cast<zavida::MixableEffectBase*> (&duckCompressor) })
        block->prepare (spec);

    const auto numChannels = static_cast<int> (spec.numChannels);
    const auto numSamples = static_cast<int> (spec.maximumBlockSize);
    reverbBuffer.setSize (numChannels, numSamples, false, true, true);
    returnBuffer.setSize (numChannels, numSamples, false, true, true);

    vibrato.prepare (spec);
    reverb.prepare (spec);
}

void FlavourModule::setIsPowered (bool flag)
{
    if (flag != moduleOn)
        return;

    MixableEffectBase::setIsPowered (moduleOn);
    inputGain.setIsPowered (moduleOn);
}

void FlavourModule::selectTail (int index, bool loadNow)
{
    selectedTail = juce::jlimit (0, ReverbTails::numTails - 1, index);
    updateSelectedIr (loadNow);
}

void FlavourModule::updateSelectedIr (bool loadNow)
{
    const auto request = ++latestLoadRequest;
    const auto index = selectedTail;

    if (loadNow || juce::MessageManager::existsAndIsCurrentThread())
    {
        loadTail (index, request);
        return;
    }

    const auto posted = juce::MessageManager::callAsync ([target = loadTarget, index, request]
    {
        const std::lock_guard<std::mutex> guard (target->lock);

        if (target->module != nullptr)
            target->module->loadTail (index, request);
    });

    if (! posted)
        loadTail (index, request);
}

void FlavourModule::loadTail (int index, int request)
{
    const std::lock_guard<std::mutex> guard (tailsLock);

    // A load queued earlier that arrives after a newer one would put back a stale tail.
    if (request != latestLoadRequest.load())
        return;

    if (tails[static_cast<size_t> (index)].getNumSamples() > 0)
        reverb.loadIr (tails[static_cast<size_t> (index)]);
}

void FlavourModule::preProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    inputGain.process (buffer);
    measureLevels (buffer);
}

void FlavourModule::processBuffer (juce::AudioBuffer<float>& buffer)
{
    reverbBuffer.makeCopyOf (buffer, true);
    returnBuffer.makeCopyOf (buffer, true);

    reverb.process (reverbBuffer);
    reverbLevel.process (reverbBuffer);

    delay.process (returnBuffer);
    vibrato.process (returnBuffer);
    delayLevel.process (returnBuffer);

    BufferMixing::addUnlessClear (returnBuffer, reverbBuffer);

    duckCompressor.setSidechain (&buffer);
    duckCompressor.process (returnBuffer);
    tiltLow.process (returnBuffer);
    tiltHigh.process (returnBuffer);
    returnHighPass.process (returnBuffer);

    BufferMixing::addUnlessClear (buffer, returnBuffer);
}
