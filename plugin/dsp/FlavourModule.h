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
    ~FlavourModule() override;

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void setIsPowered (bool flag) override;
    void preProcessBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    /** Loads tails[selectedTail] into the reverb: at once when loadNow is set or on the
        message thread, otherwise through the message thread. The latest request wins. */
    void updateSelectedIr (bool loadNow);

    void selectTail (int index, bool loadNow);

    juce::AudioBuffer<float> reverbBuffer;
    juce::AudioBuffer<float> returnBuffer;
    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> inputGain;
    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> reverbLevel;
    Convolver reverb;
    ReverbTails::Set tails;
    SyncedDelay delay;
    VibratoSplitter vibrato;
    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> delayLevel;
    BiquadFilter tiltLow;
    BiquadFilter tiltHigh;
    BiquadFilter returnHighPass;
    Compressor duckCompressor;
    int selectedTail = 9;
    bool moduleOn = true;

private:
    /** Shared with loads queued for the message thread, so one that runs after the
        module is gone finds no module and does nothing. */
    struct LoadTarget
    {
        std::mutex lock;
        FlavourModule* module = nullptr;
    };

    void loadTail (int index, int request);

    std::shared_ptr<LoadTarget> loadTarget = std::make_shared<LoadTarget>();
    std::atomic<int> latestLoadRequest { 0 };
    std::mutex tailsLock;
};
