#pragma once

namespace zavida
{
    /** Owns every parameter: keeps the declarations, creates the host parameters and
        the persistent state tree, holds the values of hidden parameters, lets
        listeners follow parameters by id, and carries every change over to the audio
        thread so that each parameter's callback runs there, at most once per block. */
    class ParameterManager : public juce::AudioProcessorValueTreeState::Listener,
                             public juce::ValueTree::Listener,
                             private ChangeCourier::Client
    {
    public:
        using ParamData = zavida::ParamData;
        using ParamType = zavida::ParamType;
        using LfoData = zavida::LfoData;
        using UpdateFifo = zavida::UpdateFifo;

        /** Component property under which a widget keeps the id of its parameter. */
        static const juce::Identifier COMPONENT_PARAM_ID;

        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void parameterChanged (const juce::String& id, float value) = 0;
            virtual void lfoChanged (const juce::String& id, const LfoData& data);
        };

        struct LockedListeners
        {
            juce::CriticalSection lock;
            juce::ListenerList<Listener> listeners;

            /** Set by threads that must not wait for listeners (the audio thread, and
                any thread that is not the message thread); the message thread tells the
                listeners soon after. */
            std::atomic<bool> listenersToTell { false };

            /** Set by threads other than the audio and the message thread, which have no
                queue of their own to the audio thread. */
            std::atomic<bool> callbackToRun { false };
        };

        ParameterManager() = default;
        ~ParameterManager() override;

        void initialise (juce::AudioProcessor& processor, juce::Array<ParamData> declarations,
                         const juce::String& stateType);
        void addParam (ParamData declaration);

        const ParamData& getParamData (const juce::String& id) const;
        juce::RangedAudioParameter* getParam (const juce::String& id) const;

        float getValue (juce::String id) const;
        float getNormalizedValue (juce::String id) const;
        void setValue (const juce::String& id, float value, bool notify = true);
        void setNormValue (const juce::String& id, float normalised, bool notify = true);

        void beginChangeGesture (const juce::String& id);
        void endChangeGesture (const juce::String& id);

        void addParameterListener (juce::StringRef id, Listener* listener);
        void removeParameterListener (juce::StringRef id, Listener* listener);

        void parameterChanged (const juce::String& id, float value) override;
        /** Runs the callback of every parameter changed since the last call; returns
            whether any ran. */
        bool processPendingChanges() ZAVIDA_NONBLOCKING;

        /** Runs every callback at once with the current value, in registration order, on a
            thread that is not processing audio while it runs (a preparation): what waited
            for the next audio block is done with. */
        void applyAllNow();
        void valueTreeRedirected (juce::ValueTree& tree) override;
        void flushParamsToTree();

        juce::AudioProcessorValueTreeState* getValueTreeState() const noexcept { return valueTreeState.get(); }
        juce::ValueTree& getState() const { return valueTreeState->state; }

        const LfoData* getLfoData (const juce::String& id) const;

        /** Writes every LFO record into the state tree's "lfo_data_tree" child. */
        void saveLfoData();

        /** Reads the LFO records back from the state tree and tells each parameter's
            listeners; a record whose LFO was removed has its callback queued again. */
        void restoreLfoData();

        /** Puts the state tree held in the bytes in place under preset-load rules:
            parameters not restored by presets keep their values. Bytes that do not hold
            a complete tree change nothing and give false. */
        bool loadPresetState (const void* data, int size);

        /** The state tree at the start of the bytes, or an invalid tree when they do not
            hold a complete one or a stored value is not a finite number (the framework
            would hand a NaN to the host and to the DSP). */
        static juce::ValueTree readStateTree (const void* data, size_t size);

        /** Gives a state or preset tree every host parameter it does not hold, at its
            declared default: a state saved before a parameter existed then loads with the
            parameter as the version that saved it worked, not as the instance last had it. */
        void completeWithDefaults (juce::ValueTree& tree) const;

        bool isPresetLoading() const noexcept { return presetLoading.load (std::memory_order_relaxed); }
        void setPresetLoading (bool loading) noexcept { presetLoading.store (loading, std::memory_order_relaxed); }

    private:
        static void throwUnknownId();
        const ParamData& declarationFor (const juce::String& id) const;
        LockedListeners& listenersFor (const juce::String& id);
        bool isOnAudioThread() const noexcept;
        bool isOnMessageThread() const noexcept;
        void queueFromOtherThread (const juce::String& id);
        void changedOnAudioThread (const juce::String& id, float value) ZAVIDA_NONBLOCKING;
        void changedOnUnknownThread (LockedListeners& entry) ZAVIDA_NONBLOCKING;
        /** Tells the listeners about changes made on threads that could not (the audio
            thread, a host's own thread), on the message thread, shortly after the courier
            was asked to. */
        void deliver() override;
        void stopTreeFlushTimer();

        std::atomic<bool> presetLoading { false };
        std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameterLayout;
        std::unique_ptr<juce::AudioProcessorValueTreeState> valueTreeState;
        juce::Array<juce::String> pendingCallbackIds;
        juce::StringArray registrationOrder;
        std::vector<LockedListeners*> entriesInRegistrationOrder;
        UpdateFifo incomingChanges;
        UpdateFifo callbackQueue;
        std::map<juce::String, ParamData> paramDatas;
        std::map<juce::String, LockedListeners> parameterListeners;
        std::atomic<juce::Thread::ThreadID> audioThreadId { nullptr };
        std::atomic<juce::Thread::ThreadID> messageThreadId { nullptr };
        std::atomic<bool> anyListenersToTell { false };
        std::atomic<bool> anyCallbackToRun { false };
        std::map<juce::String, std::atomic<float>> hiddenValues;
        std::unordered_map<juce::String, LfoData> lfoDatas;

        // incomingChanges has one writer; hosts may set parameters from several threads at once
        juce::SpinLock incomingWriterLock;

        JUCE_DECLARE_NON_COPYABLE (ParameterManager)
    };
}
