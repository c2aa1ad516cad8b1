#pragma once

#include "BiquadFilter.h"
#include "Compressor.h"
#include "Convolver.h"
#include "Delay.h"
#include "MeterSource.h"
#include "ReverbTails.h"
#include "VibratoSplitter.h"

/** The effect return: a generated reverb tail beside a tempo-synced delay with
    vibrato, ducked by the module's own input, tilted and high-passed, added to the
    dry signal. */
class FlavourModule : public zavida::MixableEffectBase,
                      public MeterSource
{
public:
    FlavourModule();

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void setIsPowered (bool flag) override;
    void preProcessBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    /** The audio thread's choice of tail (its parameter operation). An off-line render
        loads a newly chosen tail on the spot; otherwise a thread that may wait loads it
        (loadTail), and the reverb fades over to it. */
    void selectTail (int index, bool loadNow);

    /** Loads tails[selectedTail] on the calling thread when loadNow is set (an off-line
        render) and it is not in place yet; otherwise leaves it to loadTail. */
    void updateSelectedIr (bool loadNow);

    /** Puts tails[index] into the reverb unless it is there already, and returns once the
        reverb has it: heard from the next block (at once if no audio has gone through
        since preparation, otherwise through the reverb's fade). Any thread but the audio
        thread's real-time path; loads are serialised. Before the first preparation there
        are no tails and nothing happens. */
    void loadTail (int index);

    /** The tail the reverb has or is about to fade to; -1 before the first load. */
    int getLoadedTail() const noexcept { return loadedTail.load (std::memory_order_acquire); }

    juce::AudioBuffer<float> reverbBuffer;
    juce::AudioBuffer<float> returnBuffer;
    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> inputGain;
    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> reverbLevel;
    Convolver reverb;
    std::shared_ptr<const ReverbTails::Set> tails;
    SyncedDelay delay;
    VibratoSplitter vibrato;
    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> delayLevel;
    BiquadFilter tiltLow;
    BiquadFilter tiltHigh;
    BiquadFilter returnHighPass;
    Compressor duckCompressor;
    int selectedTail = 9;
    bool moduleOn = true;

protected:
    void settleParts() noexcept override;

private:
    void loadTailLocked (int index);

    std::atomic<int> loadedTail { -1 };
    double generatedRate = 0.0;
    std::mutex tailsLock; // the tails and the loads made from them
};
