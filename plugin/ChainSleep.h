#pragma once

#include "Effect.h"

/** Lets an instance stop computing while it has nothing to play: once its input has been
    silent for a while and everything the chain holds has died away below what it could
    ever make audible (Effect::isAtRest), blocks of silent input are answered with silence
    and the chain is not run. The first block with input above the silence level, any
    parameter change, and anything that would sound even on silence (a new reverb tail, a
    quality switch, a delay time gliding to a new tempo) wake it, and that block runs the
    chain as usual: waking costs nothing extra. What runs on by itself (the vibrato's
    sweep) is moved on through the sleep as if it had been computed.

    Audio thread only, but for setEnabled(). */
class ChainSleep
{
public:
    explicit ChainSleep (zavida::Effect& effect);

    /** Awake, and the silence counted from nothing again. */
    void prepare (double sampleRate) noexcept;

    /** At the start of a block, once its parameter changes are made: while the chain has
        heard only silence since its last sound died away (or since preparation), changes
        take effect at once, as a preparation would put them, instead of gliding over
        silence into the next sound. */
    void takeChanges (bool parametersChanged) noexcept;

    /** Before the chain: true when the block is skipped; its buffer then holds silence.
        hostMoved: the host's tempo changed or its song jumped in this block, which may
        set the delay gliding (else an asleep block looks only at what can arrive by
        itself, which keeps a sleeping instance's block to a few cache lines). */
    bool skipBlock (juce::AudioBuffer<float>& buffer, bool parametersChanged, bool hostMoved) noexcept;

    /** After the chain has run a block skipBlock() let through, with its output. */
    void blockProcessed (const juce::AudioBuffer<float>& output) noexcept;

    bool isAsleep() const noexcept { return asleep; }

    /** Nothing but silence since the chain's last sound died away, or since preparation
        (asleep or not: with sleeping disabled the chain is quiet at the same moments). */
    bool isQuiet() const noexcept { return quiet; }

    /** Samples answered with silence since preparation. */
    std::uint64_t getSkippedSamples() const noexcept { return skippedSamples; }

    /** With sleeping disabled every block is computed (to compare renders). */
    void setEnabled (bool shouldSleep) noexcept { enabled.store (shouldSleep, std::memory_order_relaxed); }

    /** Input at or below this is silence (-600 dBFS: what hosts send as silence, with
        room for a stray denormal). */
    static constexpr float silentInputLevel = 1.0e-30f;

    /** The output of a chain that may fall asleep lies below this (-180 dBFS). */
    static constexpr float quietOutputLevel = 1.0e-9f;

    /** How long the input must be silent, and parameters unchanged, before the chain may
        sleep: every filter, short line and ramp of the chain has died away long before. */
    static constexpr double holdSeconds = 1.0;

private:
    static float loudest (const juce::AudioBuffer<float>& buffer) noexcept;

    zavida::Effect& chain;
    std::atomic<bool> enabled { true };
    bool asleep = false;
    bool quiet = true;
    bool inputSilent = false;
    int toldHeardOnlySilence = -1; // what the chain was last told, -1 for nothing yet
    std::uint64_t silentInputSamples = 0;
    std::uint64_t samplesSinceChange = 0;
    std::uint64_t holdSamples = 48000;
    std::uint64_t skippedSamples = 0;
};
