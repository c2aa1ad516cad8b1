#pragma once

#include "ConvWrapper.h"

#include <zavida_core/zavida_core.h>

/** Convolves up to two channels with a response, and replaces the response without a
    click: the new convolvers are built off the audio thread, the block fades to dry,
    swaps, and fades back in. A response that arrives before the block has heard any
    audio since its preparation is put in place at once, so a prepared block sounds
    right from its first sample. */
class Convolver : public zavida::MixableEffectBase
{
public:
    static constexpr int maximumChannels = 2;

    Convolver();
    ~Convolver() override;

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void preProcessBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    /** Builds convolvers for the response and hands them to the audio thread. Runs on any
        thread but the audio thread's real-time path; loads from several threads are
        serialised and the last one wins. */
    void loadIr (const juce::AudioBuffer<float>& response, bool = false);

    /** The same for a response the caller shares (the generated tails, which every
        instance at a sample rate shares): it is kept, not copied. */
    void loadIr (std::shared_ptr<const juce::AudioBuffer<float>> response);

    /** The last response loaded (empty before the first). */
    const juce::AudioBuffer<float>& getImpulseResponse() const noexcept;

    /** Whether the block may stop running on silence without changing what it will sound
        like: no response waits or fades in, and its input has stayed below quietLevel for
        as long as the response in use lasts (or the block has not run since its run flag
        was cleared, and holds its state unchanged anyway). */
    bool isAtRest() const noexcept;

    /** Moves the convolvers on by numSamples of the silence they would have heard, when
        the block ran in the last block processed, so that their partitions stay lined up
        with the stream as if the chain had not slept (the same rounding as computing). A
        whole sleep at once lands where its blocks one by one would. */
    void advanceWhileAsleep (std::uint64_t numSamples) noexcept;

    /** When the block has heard nothing but exact silence for as long as its response and
        partitions reach, every buffer of its convolvers holds zeros: their partitions are
        then lined up with the stream as a new block's are, so that what follows comes out
        as from a new block, to the last bit (a song started over silence sounds the same
        however long the instance ran before). Otherwise nothing changes. */
    void lineUpWithNewStream() noexcept;

    /** While set (the chain has heard only silence since its last sound died away), a new
        response is put in place at once rather than through a fade: there is nothing to
        fade, and the next sound should hear the response from its first sample. Audio
        thread. */
    void setSwapsAtOnce (bool atOnce) noexcept { swapsAtOnce = atOnce; }

    /** Set whenever a new response is published: a sleeping owner then looks at one flag
        of its own instead of at every convolver. */
    void setArrivalBell (std::atomic<bool>* bell) noexcept { arrivalBell = bell; }

    /** A response waits to be put in place: the block has work to do even on silence. */
    bool hasResponsePending() const noexcept { return swapArmed || incoming.load (std::memory_order_acquire) != nullptr; }

    /** Input below this is silence to isAtRest(): whatever it leaves in a response of a
        few seconds stays far below the least the plug-in can output. */
    static constexpr float quietLevel = 1.0e-20f;

    /** Late background work of the convolvers in use, summed over their channels. */
    ConvWrapper::Lateness getLateness() const noexcept;

    /** How a response of this many samples is cut into the head and the later stages. */
    static fftconvolver::TwoStageFFTConvolver::Partitioning partitioningFor (std::size_t length);

    /** Samples below this magnitude at the end of a response are dropped. */
    static constexpr float silenceThreshold = 1.0e-6f;

protected:
    /** A swap waiting for the fade happens at once. */
    void settleParts() noexcept override;

private:
    struct Set
    {
        std::array<std::unique_ptr<ConvWrapper>, maximumChannels> channels;
        std::uint64_t length = 0; // the longest channel's response, as used
    };

    void swapInIncoming (std::uint64_t alignTo);
    void catchUpWithTheStream() noexcept;
    bool retire (Set* old) noexcept;
    void freeRetired();

    juce::AudioBuffer<float> inputCopy;
    std::uint64_t streamPosition = 0;
    std::uint64_t quietSamples = 0; // since the input was last above quietLevel
    std::uint64_t silentSamples = 0; // since the input was last anything but zero
    std::uint64_t skippedWhileAsleep = 0; // the convolvers catch up when the block next runs
    double preparedRate = 48000.0;
    std::shared_ptr<const juce::AudioBuffer<float>> impulseResponse;

    // Owned by the audio thread while it processes.
    std::unique_ptr<Set> active;

    // The hand-over: a loader publishes a new set in incoming; the audio thread takes it
    // at the swap and leaves the set it replaced among the retired, which the next load
    // (or the destructor) frees. No lock is shared with the audio thread.
    std::atomic<Set*> incoming { nullptr };
    std::array<std::atomic<Set*>, 4> retired {};
    Set* notYetRetired = nullptr; // audio thread only: every retired slot was taken
    bool swapArmed = false;       // the swap runs once per load, however often the block fades out
    bool swapsAtOnce = false;
    std::atomic<bool>* arrivalBell = nullptr;

    std::mutex loadMutex;
    std::shared_ptr<BackgroundConvolutionPool> pool; // each convolver holds it too, for as long as it lives
};
