#pragma once

#include "ConvWrapper.h"

#include <zavida_core/zavida_core.h>

/** Convolves up to two channels with a response, and replaces the response without a
    click: the new convolvers are built off the audio thread, the block fades to dry,
    swaps, and fades back in. */
class Convolver : public zavida::MixableEffectBase
{
public:
    static constexpr int maximumChannels = 2;

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void preProcessBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    /** Builds convolvers for the response and arranges the swap. Runs on any thread but
        the audio thread's real-time path; loads from several threads are serialised and
        the last one wins. */
    void loadIr (const juce::AudioBuffer<float>& response, bool = false);

    const juce::AudioBuffer<float>& getImpulseResponse() const noexcept { return impulseResponse; }

    /** Samples below this magnitude at the end of a response are dropped. */
    static constexpr float silenceThreshold = 1.0e-6f;

private:
    using Set = std::array<std::unique_ptr<ConvWrapper>, maximumChannels>;

    void swapInPending();
    void alignToStream (ConvWrapper& convolver);

    /** The convolvers' partitions line up with the stream, whenever a response arrives, so
        the same audio gives the same output to the last bit however the load was timed. */
    static constexpr int partitionPeriod = 2048;

    juce::AudioBuffer<float> inputCopy;
    juce::AudioBuffer<float> alignmentScratch;
    std::uint64_t streamPosition = 0;
    juce::AudioBuffer<float> impulseResponse;
    Set active;
    Set pending;
    juce::SpinLock swapLock;
    std::atomic<bool> newIrPending { false };
    std::function<void()> pendingSwap;
    bool swapArmed = false; // the swap runs once per load, however often the block fades out
    std::mutex loadMutex;
};
