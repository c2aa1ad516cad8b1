#pragma once

#include <zavida_core/zavida_core.h>
#include <zedavez_core/zedavez_core.h>

#include "Config.h"
#include "ChainSleep.h"
#include "Effect.h"
#include "MeterReadout.h"
#include "LatencyFollower.h"
#include "ReverbTailFollower.h"
#include "ControlParamSet.h"
#include "FlavourParamSet.h"
#include "ThickenParamSet.h"

namespace zavida
{
    /** The object a host creates for every instance: owns the parameters and the
        chain, answers the host's questions and runs the audio callback. */
    class ZavidaAudioProcessor : public juce::AudioProcessor,
                                 public ZavidaPluginProcessor,
                                 public juce::VST3ClientExtensions
    {
    public:
        ZavidaAudioProcessor();
        ~ZavidaAudioProcessor() override;

        // double-precision processing stays with the base class
        using juce::AudioProcessor::processBlock;
        using juce::AudioProcessor::processBlockBypassed;

        const juce::String getName() const override;
        void prepareToPlay (double sampleRate, int samplesPerBlock) override;
        void releaseResources() override;
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) ZAVIDA_NONBLOCKING override;
        void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
        double getTailLengthSeconds() const override;
        bool acceptsMidi() const override;
        bool producesMidi() const override;
        bool isMidiEffect() const override;
        juce::AudioProcessorParameter* getBypassParameter() const override;
        juce::AudioProcessorEditor* createEditor() override;
        bool hasEditor() const override;
        int getNumPrograms() override;
        int getCurrentProgram() override;
        void setCurrentProgram (int index) override;
        const juce::String getProgramName (int index) override;
        void changeProgramName (int index, const juce::String& newName) override;
        void getStateInformation (juce::MemoryBlock& destData) override;
        void setStateInformation (const void* data, int sizeInBytes) override;
        bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

        void savePreset (juce::String name) override;
        float getPeakLevelLinear (int index) override;
        float getGainReductionDb (int index) override;

        /** Hands the meter readout to a host process that asks for it. */
        int32_t queryIAudioProcessor (const Steinberg::TUID iid, void** object) override;

        ParameterManager& getParameterManager() noexcept { return parameterManager; }
        PresetManager& getPresetManager() noexcept { return *presetManager; }

        /** The preset folders below the user application data folder, created when missing. */
        juce::File getPresetRootDirectory() const;
        juce::File getPresetUserDirectory() const;

        Effect& getEffect() noexcept { return effect; }
        ChainSleep& getChainSleep() noexcept { return chainSleep; }

        /** The chain's on switch as the processor sees it: power on and not bypassed by the host. */
        bool isChainSwitchedOn() const noexcept { return isPowered && ! isHostBypassed; }

    private:
        void initCoreParams (juce::Array<ParamData>& list);
        void processChain (juce::AudioBuffer<float>& buffer, bool parametersChanged, bool hostMoved);
        bool mayBeOnAudioThread() const noexcept;

        /** The host's tempo and song position for the block about to be processed; true
            when the tempo changed or the song jumped. */
        bool followHost (int numSamples);
        void initPluginParams (juce::Array<ParamData>& list);

        ParamData corePowerParam;
        ParamData coreHostBypassParam;
        ParamData coreInputGainParam;
        ParamData coreOutputGainParam;
        ParamData coreMixParam;
        ParamData coreSafetyLimiterParam;
        ParamData qualityParam;
        juce::AudioProcessorParameter* bypassParameter = nullptr; // asked for by hosts in every block

        std::unique_ptr<ControlParamSet> controlParams;
        std::unique_ptr<ThickenParamSet> thickenParams;
        std::unique_ptr<FlavourParamSet> flavourParams;

        bool isPowered = true;
        bool isHostBypassed = false;

        ParameterManager parameterManager;
        std::unique_ptr<PresetManager> presetManager;
        Effect effect { *this };
        ChainSleep chainSleep { effect };
        TransportFollower transportFollower;
        std::unique_ptr<ReverbTailFollower> reverbTailFollower;
        std::unique_ptr<LatencyFollower> latencyFollower;
        MeterReadout meterReadout { *this };

        // set once prepareToPlay has returned
        std::atomic<bool> prepared { false };
        std::atomic<juce::Thread::ThreadID> audioThreadId { nullptr }; // the thread the last block came on

        // what a bypassed block goes through: the chain's delay, nothing else
        DryPathDelay bypassDelay;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZavidaAudioProcessor)
    };
}
