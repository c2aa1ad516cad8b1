#pragma once

#include "dsp/ControlModule.h"
#include "dsp/FlavourModule.h"
#include "dsp/SafetyLimiter.h"
#include "dsp/ThickenModule.h"
#include "TransportFollower.h"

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

        /** The drive's quality (DazeduvDistortion::Quality). While audio runs the output
            fades out, the quality and the dry paths' delays change in silence, the new
            quality fills its delays, and the output fades back in: the whole chain's delay
            changes, which no crossfade could hide. Before preparation it takes effect at once. */
        void setQuality (int quality) noexcept;

        /** The delay the chain adds in a quality (the one asked for last, by default), at
            the prepared sample rate: what the host is told. */
        int getLatencySamples() const noexcept;
        int getLatencySamples (int quality) const noexcept;

        /** The longest delay any quality adds, at the prepared sample rate. */
        int getMaximumLatencySamples() const noexcept;

        void postProcessBuffer (juce::AudioBuffer<float>& buffer) override;

        /** Before each block: where the host's song is, or nothing while it is not playing.
            What moves by itself follows the song while it plays (the vibrato's sweep), so
            that a passage sounds the same each time; a song that starts or jumps over a
            silent delay starts the echoes as a new instance does. */
        void followSong (const std::optional<TransportFollower::Song>& song) noexcept;

        // For a chain that sleeps through silence (ChainSleep), on the audio thread.

        /** Every block that holds state long or recovers slowly has nothing left to give:
            what it holds lies below its quiet level, nothing glides, ramps or waits to be
            swapped in. Blocks that did not run since clearRunFlags() count as at rest:
            they hold their state unchanged whether the chain runs or not. */
        bool isAtRest() const noexcept;

        /** Something that would change the sound even on silence: a quality, a response or
            a delay time on its way. */
        bool hasWorkWhileSilent() const noexcept;

        /** The part of hasWorkWhileSilent() that can arrive while the chain sleeps without
            a parameter change, a tempo change or a jump of the song: a response loaded in
            the background, a quality switch. */
        bool hasArrivingWork() const noexcept;

        /** The chain is about to run: what arrived is its convolvers' business from here. */
        void clearArrivals() noexcept { responseArrived.store (false, std::memory_order_relaxed); }

        /** The chain is about to run: every block's run flag is cleared (the convolvers first
            catch up with the sleep, while their flags still say whether they ran before it). */
        void clearRunFlags() noexcept;

        /** What runs on by itself while the chain sleeps moves on: the vibrato's sweep and the
            delay lines block by block; the convolvers' partitions, which stay lined up with
            the stream, are moved on over the whole sleep before anything next looks at them,
            so that an asleep block does not touch them. */
        void advanceWhileAsleep (int numSamples) noexcept;

        /** Meters read silence. */
        void silenceMeters() noexcept;

        /** While set, the chain has heard only silence since its last sound died away: a
            reverb or smear response that arrives is put in place at once. */
        void setHeardOnlySilence (bool onlySilence) noexcept;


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

    protected:
        /** Every block's ramps at their targets, and a quality asked for in place without
            its fade. */
        void settleParts() noexcept override;

    private:
        void applyModuleSwitches();
        void applyQuality (int quality) noexcept;
        void followQualityRequest() noexcept;
        void catchUpConvolversWithSleep() noexcept;

        std::atomic<int> requestedQuality { DazeduvDistortion::normal };
        int activeQuality = DazeduvDistortion::normal;
        std::atomic<bool> responseArrived { false }; // rung by both convolvers, beside the quality it is read with
        std::uint64_t convolverSleepToCatchUp = 0; // beside what an asleep block reads
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> qualitySwitchGain { 1.0f };
        int silentSamplesLeft = 0;

        bool controlSwitch = true;
        bool thickenSwitch = true;
        bool flavourSwitch = true;
    };
}
