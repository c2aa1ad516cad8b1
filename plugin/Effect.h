#pragma once

#include "dsp/ControlModule.h"
#include "dsp/FlavourModule.h"
#include "dsp/SafetyLimiter.h"
#include "dsp/ThickenModule.h"

namespace zavida
{
    class ZavidaAudioProcessor;

    /** The whole audio path: input gain, Control, the parallel Thicken branch, Flavour,
        output gain and the safety limiter, under the global mix and power switch. */
    class Effect : public MixableEffectBase
    {
    public:
        explicit Effect (ZavidaAudioProcessor& owner);

        void initialize (const juce::dsp::ProcessSpec& spec) override;
        void preProcessBuffer (juce::AudioBuffer<float>& buffer) override;
        void processBuffer (juce::AudioBuffer<float>& buffer) override;
        void setIsPowered (bool on) override;

        /** A module's own switch. It is heard only while the chain is powered, and a module
            follows its switch again whenever power returns. */
        void setControlSwitch (bool on);
        void setThickenSwitch (bool on);
        void setFlavourSwitch (bool on);


        ZavidaAudioProcessor& processor;
        MixableProcessorWrapper<juce::dsp::Gain<float>> inputGain;
        MixableProcessorWrapper<juce::dsp::Gain<float>> outputGain;
        ControlModule controlModule;
        ThickenModule thickenModule;
        juce::AudioBuffer<float> thickenBuffer;
        MixableProcessorWrapper<juce::dsp::Gain<float>> thickenSoloGain;
        FlavourModule flavourModule;
        SafetyLimiter safetyLimiter;
        std::atomic<float> outputPeakLeft { 0.0f };
        std::atomic<float> outputPeakRight { 0.0f };

    private:
        void applyModuleSwitches();

        bool controlSwitch = true;
        bool thickenSwitch = true;
        bool flavourSwitch = true;
    };
}
