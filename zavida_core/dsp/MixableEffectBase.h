#pragma once

namespace zavida
{
    /** The base of every processing block: a power switch, a dry/wet mix smoothed in
        decibels, a copy of the dry input and a fixed order of hooks around the block's
        own processing. A block switched off fades to its dry path and then stops
        running its wet processing, so switched-off blocks cost almost nothing. */
    class MixableEffectBase
    {
    public:
        MixableEffectBase();
        virtual ~MixableEffectBase() = default;

        virtual void setIsPowered (bool on);
        virtual void initialize (const juce::dsp::ProcessSpec& spec) = 0;
        virtual void processBuffer (juce::AudioBuffer<float>& buffer) = 0;
        virtual void processBufferDry (juce::AudioBuffer<float>&) {}
        virtual void preProcessBuffer (juce::AudioBuffer<float>&) {}
        virtual void postProcessBuffer (juce::AudioBuffer<float>&) {}
        virtual float processSample (float sample, int) { return sample; }
        virtual float processSampleDry (float sample, int) { return sample; }
        virtual float preProcessSample (float sample, int) { return sample; }
        virtual float postProcessSample (float sample, int) { return sample; }

        void setMix (double percent);
        void updateMixGains (int numSamples);
        void process (float* const* channels, int numChannels, int numSamples) ZAVIDA_NONBLOCKING;
        void process (juce::AudioBuffer<float>& buffer) ZAVIDA_NONBLOCKING;
        float process (float sample, int channel);
        void prepare (const juce::dsp::ProcessSpec& spec);

        bool getIsPowered() const noexcept { return isPowered; }

        /** Room for delaying the dry path (the block path's dry copy and its fully dry
            pass) by up to this many samples; made before audio runs. */
        void setMaximumDryDelay (int samples);

        /** Delays the dry path to stay in step with a wet path that lags by this much.
            May change on the audio thread; the delayed dry path then starts from silence. */
        void setDryDelay (int samples) noexcept { dryDelay.setDelay (samples); }
        int getDryDelay() const noexcept { return dryDelay.getDelay(); }
        double getMixPercent() const noexcept { return mixPercent; }

        /** True while the per-sample path of a channel would only hand its input back: the
            block has faded fully dry and has no fade callback waiting. (Only for blocks that
            keep the default per-sample hooks, which then pass samples through unchanged.) */
        bool isIdleForSamples (int channel) const noexcept
        {
            if (! juce::isPositiveAndBelow (channel, static_cast<int> (mixSmoothers.size())))
                return false;

            const auto& smoother = mixSmoothers[static_cast<size_t> (channel)];
            return smoother.getCurrentValue() == -100.0f && ! smoother.isSmoothing() && ! (onFullyDry && fullyDryPending);
        }

        /** The wet level of the first channel's ramp, in dB (-100 is silent). */
        float getCurrentWetDb() const noexcept;
        bool isRamping() const noexcept;

        /** How process() would treat the next block: through processBuffer alone (wet),
            through processBufferDry alone with nothing left to announce (dry), or mixed.
            A container whose blocks all pass wet or dry may run their work itself. */
        enum class NextPass { wet, dry, mixed };
        NextPass getNextPass() const noexcept;

        /** Whether the block's own processing (processBuffer) has run since the flag was
            last cleared. A block that has not run holds its state as it was: a container
            that skips silent blocks need not wait for such a block's state to die away. */
        bool hasRunSinceCleared() const noexcept { return wetRan; }
        void clearRunFlag() noexcept { wetRan = false; }

        /** Puts every ramp and glide of the block at its target at once, as a preparation
            leaves them: for a block that holds nothing that could be heard, over which the
            ramps would only move through silence. Blocks with ramps or blocks of their own
            add them in settleParts(). Audio thread. */
        void settle() noexcept;

    protected:
        virtual void settleParts() noexcept {}

        double rampSeconds = 0.035;
        juce::AudioBuffer<float> dryBuffer;
        bool isPowered = true;
        double mixPercent = 100.0;
        double sampleRate = 48000.0;
        bool fullyDryPending = false;
        std::function<void()> onFullyDry;
        std::vector<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>> mixSmoothers;
        std::vector<float> dryGains;
        std::vector<float> wetGains;

    private:
        static float wetGainForDb (float db) noexcept;

        int preparedBlockSize = 0;
        int maximumDryDelay = 0;
        bool wetRan = false;
        DryPathDelay dryDelay;
        bool isFullyDry() const noexcept;
        bool isFullyWet() const noexcept;
        void runFullyDryCallback();
    };
}
