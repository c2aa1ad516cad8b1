/*
 * Runs the block through a reverb path and a delay path side by side in two scratch buffers, then
 * joins, ducks and filters them before adding them to the input. Choosing a tail and loading it
 * are separate steps: selectTail() only records the choice unless it is told to load, and the
 * loads change the reverb under tailsLock. The index of the tail in place is published through an
 * atomic, so it can be compared with the choice without the lock.
 */
#include "FlavourModule.h"

#include "BufferMixing.h"

FlavourModule::FlavourModule()
{
    for (auto* stage : { &inputGain, &reverbLevel, &delayLevel })
        stage->processor.setRampDurationSeconds (0.02);

    // Both shelves meet at 1 kHz with 0 dB of gain, so the tilt starts flat.
    tiltLow.configure (BiquadFilter::lowShelf, 1000.0, 0.5, 0.0);
    tiltHigh.configure (BiquadFilter::highShelf, 1000.0, 0.5, 0.0);
    returnHighPass.configure (BiquadFilter::secondOrderHighPass, 200.0, 0.707, 0.0);

    duckCompressor.setRatio (4.0f);
    duckCompressor.setKnee (0.0f);
    duckCompressor.setAttack (0.0f);
    duckCompressor.setRelease (360.0f);
}

void FlavourModule::settleParts() noexcept
{
    // The casts give the braced list a single element type; pointers to different classes would
    // not deduce one.
    for (zavida::MixableEffectBase* block : { static_cast<zavida::MixableEffectBase*> (&inputGain),
                                              static_cast<zavida::MixableEffectBase*> (&reverbLevel),
                                              static_cast<zavida::MixableEffectBase*> (&reverb),
                                              static_cast<zavida::MixableEffectBase*> (&delay),
                                              static_cast<zavida::MixableEffectBase*> (&vibrato),
                                              static_cast<zavida::MixableEffectBase*> (&delayLevel),
                                              static_cast<zavida::MixableEffectBase*> (&tiltLow),
                                              static_cast<zavida::MixableEffectBase*> (&tiltHigh),
                                              static_cast<zavida::MixableEffectBase*> (&returnHighPass),
                                              static_cast<zavida::MixableEffectBase*> (&duckCompressor) })
        block->settle();
}

void FlavourModule::initialize (const juce::dsp::ProcessSpec& spec)
{
    inputGain.prepare (spec);
    reverbLevel.prepare (spec);

    // Held to the end of the function, which is why the load below goes through loadTailLocked():
    // loadTail() would lock the same non-recursive mutex again. It would also skip an index
    // already loaded, although a new sample rate has brought new tails.
    const std::lock_guard<std::mutex> guard (tailsLock);

    // the tails depend on the sample rate alone, and every instance at a rate shares them
    if (tails == nullptr || ! juce::approximatelyEqual (generatedRate, spec.sampleRate))
        tails = ReverbTails::shared (spec.sampleRate);

    generatedRate = spec.sampleRate;

    for (zavida::MixableEffectBase* block : { static_cast<zavida::MixableEffectBase*> (&delay),
                                              static_cast<zavida::MixableEffectBase*> (&delayLevel),
                                              static_cast<zavida::MixableEffectBase*> (&tiltLow),
                                              static_cast<zavida::MixableEffectBase*> (&tiltHigh),
                                              static_cast<zavida::MixableEffectBase*> (&returnHighPass),
                                              static_cast<zavida::MixableEffectBase*> (&duckCompressor) })
        block->prepare (spec);

    const auto numChannels = static_cast<int> (spec.numChannels);
    const auto numSamples = static_cast<int> (spec.maximumBlockSize);
    // Sized for the largest block here, so the copies in processBuffer() need not allocate for
    // blocks up to that size.
    reverbBuffer.setSize (numChannels, numSamples, false, true, true);
    returnBuffer.setSize (numChannels, numSamples, false, true, true);

    vibrato.prepare (spec);
    reverb.prepare (spec);

    // in place for the first block
    loadTailLocked (selectedTail);
}

void FlavourModule::setIsPowered (bool flag)
{
    // A request that disagrees with moduleOn is dropped: with moduleOn true, a flag of false
    // changes nothing.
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
    // This check spares the lock when the tail is in place; loadTail() checks again under it, as
    // another thread may have loaded the tail in between.
    if (loadNow && selectedTail != getLoadedTail())
    {
        // the host renders off-line and waits for us
        const zavida::ScopedBlockingAllowed offline;
        loadTail (selectedTail);
    }
}

void FlavourModule::loadTail (int index)
{
    const std::lock_guard<std::mutex> guard (tailsLock);

    if (index != getLoadedTail())
        loadTailLocked (index);
}

// The caller holds tailsLock. With no tails yet, or an empty one, the reverb and loadedTail stay
// as they were.
void FlavourModule::loadTailLocked (int index)
{
    if (tails == nullptr)
        return;

    const auto& tail = (*tails)[static_cast<size_t> (juce::jlimit (0, ReverbTails::numTails - 1, index))];

    if (tail.getNumSamples() == 0)
        return;

    // the tail is shared with every instance at this rate; the reverb keeps it, not a copy
    reverb.loadIr (std::shared_ptr<const juce::AudioBuffer<float>> (tails, &tail));
    // Stored after the load with release order, so a thread that reads this index through
    // getLoadedTail() also sees the finished load.
    loadedTail.store (index, std::memory_order_release);
}

void FlavourModule::preProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    // The gain comes first, so the meters show the level after it.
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

    // The sidechain is the block before any return is added to it, so the effect never ducks
    // itself; the final addition has to stay last.
    duckCompressor.setSidechain (&buffer);
    duckCompressor.process (returnBuffer);
    tiltLow.process (returnBuffer);
    tiltHigh.process (returnBuffer);
    returnHighPass.process (returnBuffer);

    BufferMixing::addUnlessClear (buffer, returnBuffer);
}
