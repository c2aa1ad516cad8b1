/*
 * Decides when an effect chain can be left unrun because its input is silent and it has nothing
 * left to play. skipBlock() measures the input and either clears the block and returns true, or
 * wakes the chain. After a block that did run, blockProcessed() relies on that same measurement,
 * counts the silence and may put the chain to sleep.
 */
#include "ChainSleep.h"

ChainSleep::ChainSleep (zavida::Effect& effect) : chain (effect)
{
}

void ChainSleep::prepare (double sampleRate) noexcept
{
    asleep = false;
    quiet = true;
    // Matches neither 0 nor 1, so the first skipBlock() tells the chain its state.
    toldHeardOnlySilence = -1;
    silentInputSamples = samplesSinceChange = skippedSamples = 0;
    holdSamples = static_cast<std::uint64_t> (std::ceil (juce::jmax (1.0, sampleRate) * holdSeconds));
}

float ChainSleep::loudest (const juce::AudioBuffer<float>& buffer) noexcept
{
    auto peak = 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        peak = juce::jmax (peak, buffer.getMagnitude (c, 0, buffer.getNumSamples()));

    return peak;
}

void ChainSleep::takeChanges (bool parametersChanged) noexcept
{
    if (parametersChanged && quiet)
        chain.settle();
}

bool ChainSleep::skipBlock (juce::AudioBuffer<float>& buffer, bool parametersChanged, bool hostMoved) noexcept
{
    inputSilent = loudest (buffer) <= silentInputLevel;

    // what arrives in this block still finds nothing to fade out
    if (toldHeardOnlySilence != static_cast<int> (quiet))
    {
        chain.setHeardOnlySilence (quiet);
        toldHeardOnlySilence = static_cast<int> (quiet);
    }

    // Lowered only after the chain was told, so it hears of the first loud block one block later;
    // blockProcessed() raises it again.
    quiet = quiet && inputSilent;

    if (parametersChanged)
        samplesSinceChange = 0;

    if (asleep)
    {
        // the chain fell asleep with nothing to do: only what arrives by itself, or what the
        // host's moves set going, can have changed that
        const auto workWhileSilent = hostMoved ? chain.hasWorkWhileSilent() : chain.hasArrivingWork();

        if (enabled.load (std::memory_order_relaxed) && inputSilent && ! parametersChanged && ! workWhileSilent)
        {
            const auto numSamples = buffer.getNumSamples();
            buffer.clear();
            chain.advanceWhileAsleep (numSamples);
            skippedSamples += static_cast<std::uint64_t> (numSamples);
            return true;
        }

        asleep = false;
    }

    // a block that does not run now holds its state, asleep or awake
    chain.clearRunFlags();
    chain.clearArrivals();
    return false;
}

void ChainSleep::blockProcessed (const juce::AudioBuffer<float>& output) noexcept
{
    const auto numSamples = static_cast<std::uint64_t> (output.getNumSamples());
    // One block above the level starts the count over. With a hold of 48000 samples and blocks of
    // 512, it takes 94 silent blocks in a row.
    silentInputSamples = inputSilent ? silentInputSamples + numSamples : 0;
    samplesSinceChange += numSamples;

    const auto mayFallAsleep = enabled.load (std::memory_order_relaxed);

    // With sleep turned off, a chain already marked quiet has nothing left to decide, which spares
    // scanning the output.
    if (silentInputSamples < holdSamples || samplesSinceChange < holdSamples || (quiet && ! mayFallAsleep))
        return;

    if (loudest (output) > quietOutputLevel || ! chain.isAtRest())
        return;

    quiet = true;

    if (mayFallAsleep)
    {
        asleep = true;
        chain.silenceMeters();
    }
}
