#include "Convolver.h"

namespace
{
    std::unique_ptr<ConvWrapper> makeConvolver (const float* response, int length)
    {
        auto convolver = std::make_unique<ConvWrapper>();
        convolver->startThread();

        auto used = length;

        while (used > 0 && std::abs (response[used - 1]) < Convolver::silenceThreshold)
            --used;

        if (used > 0)
            convolver->init (512, 2048, response, static_cast<std::size_t> (used));

        return convolver;
    }
}

void Convolver::initialize (const juce::dsp::ProcessSpec& spec)
{
    inputCopy.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize), false, true, true);
    alignmentScratch.setSize (2, partitionPeriod, false, true, true);
    streamPosition = 0;
}

void Convolver::preProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    streamPosition += static_cast<std::uint64_t> (buffer.getNumSamples());
}

void Convolver::alignToStream (ConvWrapper& convolver)
{
    const auto offset = static_cast<size_t> (streamPosition % partitionPeriod);

    if (offset == 0 || alignmentScratch.getNumSamples() < partitionPeriod)
        return;

    alignmentScratch.clear();
    convolver.process (alignmentScratch.getReadPointer (0), alignmentScratch.getWritePointer (1), offset);
}

void Convolver::loadIr (const juce::AudioBuffer<float>& response, bool)
{
    const std::lock_guard<std::mutex> oneLoadAtATime (loadMutex);

    impulseResponse.makeCopyOf (response);

    Set built;

    for (int c = 0; c < juce::jmin (maximumChannels, response.getNumChannels()); ++c)
        built[static_cast<size_t> (c)] = makeConvolver (impulseResponse.getReadPointer (c), impulseResponse.getNumSamples());

    {
        const juce::SpinLock::ScopedLockType lock (swapLock);
        std::swap (pending, built);
        pendingSwap = [this] { swapInPending(); };
        newIrPending.store (true, std::memory_order_release);
    }

    // what was pending before goes here, outside the lock and off the audio thread
    for (auto& old : built)
        old.reset();
}

void Convolver::swapInPending()
{
    if (! std::exchange (swapArmed, false))
        return;

    {
        const juce::SpinLock::ScopedLockType lock (swapLock);
        std::swap (active, pending);
    }

    for (auto& convolver : active)
        if (convolver != nullptr)
            alignToStream (*convolver);

    setIsPowered (true);
}

void Convolver::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    inputCopy.setSize (numChannels, numSamples, false, false, true);

    for (int c = 0; c < numChannels; ++c)
        inputCopy.copyFrom (c, 0, buffer, c, 0, numSamples);

    if (newIrPending.load (std::memory_order_acquire))
    {
        const juce::SpinLock::ScopedLockType lock (swapLock);
        onFullyDry = std::move (pendingSwap);
        pendingSwap = nullptr;
        swapArmed = true;
        setIsPowered (false);
        newIrPending.store (false, std::memory_order_release);
    }

    for (int c = 0; c < juce::jmin (numChannels, maximumChannels); ++c)
        if (auto& convolver = active[static_cast<size_t> (c)])
            convolver->process (inputCopy.getReadPointer (c), buffer.getWritePointer (c), static_cast<std::size_t> (numSamples));
}
