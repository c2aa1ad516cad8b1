#include "Convolver.h"

namespace
{
    int usedLength (const float* response, int length)
    {
        auto used = length;

        while (used > 0 && std::abs (response[used - 1]) < Convolver::silenceThreshold)
            --used;

        return used;
    }

    std::unique_ptr<ConvWrapper> makeConvolver (const float* response, int used, double sampleRate,
                                                const std::shared_ptr<BackgroundConvolutionPool>& pool)
    {
        auto convolver = std::make_unique<ConvWrapper> (sampleRate, pool);

        if (used > 0)
            convolver->load (Convolver::partitioningFor (static_cast<std::size_t> (used)), response, static_cast<std::size_t> (used));

        return convolver;
    }
}

fftconvolver::TwoStageFFTConvolver::Partitioning Convolver::partitioningFor (std::size_t length)
{
    // The head, on the audio thread, in partitions short enough for small host blocks and
    // as short a reach as the first stage allows; then stages of 256, 1024 and 8192, each
    // with a block of its own length to be computed in. Against one far stage of 2048 this
    // streams a fourth of the spectra per second from memory at the same arithmetic (the
    // bench's ConvolutionOneThread). Responses longer than 8 blocks of 65536 (long tails
    // at 96 kHz and above) take a stage of 65536 too, which only then pays for its size.
    using Partitioning = fftconvolver::TwoStageFFTConvolver::Partitioning;

    if (length >= 8 * 65536)
        return Partitioning::of (64, { 256, 1024, 8192, 65536 });

    return Partitioning::of (64, { 256, 1024, 8192 });
}

Convolver::Convolver()
{
    onFullyDry = [this]
    {
        if (! std::exchange (swapArmed, false))
            return;

        // the block that just faded out was counted but not convolved
        swapInIncoming (streamPosition);
        setIsPowered (true);
    };
}

Convolver::~Convolver()
{
    delete incoming.exchange (nullptr);
    freeRetired();
    delete notYetRetired;
}

void Convolver::initialize (const juce::dsp::ProcessSpec& spec)
{
    inputCopy.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize), false, true, true);
    preparedRate = spec.sampleRate;
    streamPosition = 0;
    quietSamples = 0;
    silentSamples = 0; // a response in place may still hold what it heard before
}

void Convolver::preProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    streamPosition += static_cast<std::uint64_t> (buffer.getNumSamples());
}

const juce::AudioBuffer<float>& Convolver::getImpulseResponse() const noexcept
{
    static const juce::AudioBuffer<float> none;
    return impulseResponse != nullptr ? *impulseResponse : none;
}

void Convolver::loadIr (const juce::AudioBuffer<float>& response, bool)
{
    loadIr (std::make_shared<const juce::AudioBuffer<float>> (response));
}

void Convolver::loadIr (std::shared_ptr<const juce::AudioBuffer<float>> response)
{
    const std::lock_guard<std::mutex> oneLoadAtATime (loadMutex);

    freeRetired();
    impulseResponse = std::move (response);
    const auto& samples = *impulseResponse;

    if (pool == nullptr)
        pool = BackgroundConvolutionPool::getShared();

    auto built = std::make_unique<Set>();

    for (int c = 0; c < juce::jmin (maximumChannels, samples.getNumChannels()); ++c)
    {
        const auto used = usedLength (samples.getReadPointer (c), samples.getNumSamples());
        built->length = juce::jmax (built->length, static_cast<std::uint64_t> (used));
        built->channels[static_cast<size_t> (c)] = makeConvolver (samples.getReadPointer (c), used, preparedRate, pool);
    }

    // a set published earlier that the audio thread never took is not needed any more
    delete incoming.exchange (built.release(), std::memory_order_acq_rel);

    if (arrivalBell != nullptr)
        arrivalBell->store (true, std::memory_order_release);
}

void Convolver::freeRetired()
{
    for (auto& slot : retired)
        delete slot.exchange (nullptr, std::memory_order_acq_rel);
}

bool Convolver::retire (Set* old) noexcept
{
    if (old == nullptr)
        return true;

    for (auto& slot : retired)
    {
        Set* empty = nullptr;

        if (slot.compare_exchange_strong (empty, old, std::memory_order_acq_rel))
            return true;
    }

    return false;
}

void Convolver::swapInIncoming (std::uint64_t alignTo)
{
    auto* next = incoming.exchange (nullptr, std::memory_order_acq_rel);

    if (next == nullptr)
        return;

    for (auto& convolver : next->channels)
        if (convolver != nullptr)
            if (convolver->getPeriod() > 0)
                convolver->skipSilence (static_cast<size_t> (alignTo % convolver->getPeriod()));

    // lined up with the stream, sleep included; new convolvers have heard nothing
    skippedWhileAsleep = 0;
    silentSamples = std::uint64_t { 1 } << 48;

    // Loads are serialised and each frees what was retired before it, so at most two sets
    // wait here; one that finds no room waits in the audio thread's own hand until there is.
    if (retire (notYetRetired))
        notYetRetired = nullptr;

    auto* old = active.release();

    if (! retire (old))
    {
        jassert (notYetRetired == nullptr);
        notYetRetired = old;
    }

    active.reset (next);
}

void Convolver::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (skippedWhileAsleep > 0)
        catchUpWithTheStream();

    if (incoming.load (std::memory_order_acquire) != nullptr && ! swapArmed)
    {
        // Nothing heard since preparation, or only silence since the chain's last sound
        // died away: nothing to fade out, and a fade would only keep the response from
        // being heard at the start. (This block counts already; the new set starts with it.)
        if (streamPosition == static_cast<std::uint64_t> (numSamples) || swapsAtOnce)
        {
            swapInIncoming (streamPosition - static_cast<std::uint64_t> (numSamples));
        }
        else
        {
            swapArmed = true;
            setIsPowered (false);
        }
    }

    inputCopy.setSize (numChannels, numSamples, false, false, true);
    auto loudest = 0.0f;

    for (int c = 0; c < numChannels; ++c)
    {
        inputCopy.copyFrom (c, 0, buffer, c, 0, numSamples);
        loudest = juce::jmax (loudest, buffer.getMagnitude (c, 0, numSamples));
    }

    quietSamples = loudest > quietLevel ? 0 : quietSamples + static_cast<std::uint64_t> (numSamples);
    silentSamples = loudest > 0.0f ? 0 : juce::jmin (silentSamples + static_cast<std::uint64_t> (numSamples), std::uint64_t { 1 } << 48);

    if (active == nullptr)
        return;

    for (int c = 0; c < juce::jmin (numChannels, maximumChannels); ++c)
        if (auto& convolver = active->channels[static_cast<size_t> (c)])
            convolver->process (inputCopy.getReadPointer (c), buffer.getWritePointer (c), static_cast<std::size_t> (numSamples));
}

void Convolver::settleParts() noexcept
{
    if (! std::exchange (swapArmed, false))
        return;

    // as the fade's end would: the next block is the first the new set hears
    swapInIncoming (streamPosition);
    setIsPowered (true);
}

void Convolver::advanceWhileAsleep (std::uint64_t numSamples) noexcept
{
    if (! hasRunSinceCleared() || numSamples == 0)
        return;

    streamPosition += numSamples;
    skippedWhileAsleep += numSamples;
    silentSamples = juce::jmin (silentSamples + juce::jmin (numSamples, std::uint64_t { 1 } << 48), std::uint64_t { 1 } << 48);
}

void Convolver::lineUpWithNewStream() noexcept
{
    if (active == nullptr || hasResponsePending())
        return;

    std::uint64_t period = 0;

    for (auto& convolver : active->channels)
        if (convolver != nullptr)
            period = juce::jmax (period, static_cast<std::uint64_t> (convolver->getPeriod()));

    if (period == 0 || silentSamples < active->length + period)
        return;

    // every stage's blocks start where the longest's do: at a multiple of the period, as
    // in a new block; the skip is made when the block next runs
    const auto skip = (period - streamPosition % period) % period;
    streamPosition += skip;
    skippedWhileAsleep += skip;
}

void Convolver::catchUpWithTheStream() noexcept
{
    // One skip of the whole sleep moves them exactly as the skips of its blocks would; what
    // they hold lies below the quiet level, wherever the skip leaves it.
    if (active != nullptr)
        for (auto& convolver : active->channels)
            if (convolver != nullptr)
                convolver->skipSilence (static_cast<std::size_t> (skippedWhileAsleep));

    skippedWhileAsleep = 0;
}

bool Convolver::isAtRest() const noexcept
{
    if (hasResponsePending() || isRamping())
        return false;

    return ! hasRunSinceCleared() || active == nullptr || quietSamples >= active->length;
}

ConvWrapper::Lateness Convolver::getLateness() const noexcept
{
    ConvWrapper::Lateness sum;

    if (active != nullptr)
    {
        for (auto& convolver : active->channels)
        {
            if (convolver == nullptr)
                continue;

            const auto late = convolver->getLateness();
            sum.jobs += late.jobs;
            sum.doneOnAudioThread += late.doneOnAudioThread;
            sum.waitedForWorker += late.waitedForWorker;
            sum.stepsDoneAhead += late.stepsDoneAhead;
            sum.stepsAtDue += late.stepsAtDue;
        }
    }

    return sum;
}
