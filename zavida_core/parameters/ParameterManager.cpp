/*
 * Registers the declared parameters with the host and a value tree, and carries each change to two
 * receivers: the declarations' callbacks, which processPendingChanges runs on the audio thread,
 * and the listeners, which are told on the message thread. parameterChanged chooses the route by
 * the calling thread: two queues of ids for the audio and message threads, flags for other
 * threads. initialise has to come first, because it fills the maps that the other methods look ids
 * up in. Presets replace the value tree, which also holds hidden parameters and LFO records as
 * children.
 */
namespace zavida
{
    const juce::Identifier ParameterManager::COMPONENT_PARAM_ID { "COMPONENT_ATTACHED_PARAM_ID" };

    namespace
    {
        // Names used in saved states: after renaming one, values stored under the old name are no
        // longer found.
        const juce::Identifier hiddenParamType { "hidden_param" };
        const juce::Identifier hiddenParamName { "param_name" };
        const juce::Identifier hiddenParamValue { "param_val" };

        // These have to match the names the framework gives its own parameter children, since
        // completeWithDefaults builds such children for it to read.
        const juce::Identifier hostParamType { "PARAM" };
        const juce::Identifier hostParamId { "id" };
        const juce::Identifier hostParamValue { "value" };

        const juce::Identifier lfoTreeType { "lfo_data_tree" };
        const juce::Identifier lfoChildType { "lfo_data_child" };
        const juce::Identifier lfoIndex { "lfo_data_index" };
        const juce::Identifier lfoDepth { "lfo_data_depth" };
        const juce::Identifier lfoParam { "lfo_data_param" };
        const juce::Identifier lfoCurve { "lfo_data_curve" };
        const juce::Identifier lfoMin { "lfo_data_min" };
        const juce::Identifier lfoMax { "lfo_data_max" };
        const juce::Identifier lfoUseDepth { "lfo_data_use_depth" };
        const juce::Identifier lfoInverted { "lfo_data_inverted" };

        // The declaration's float fields serve all types: a Bool is on for a default other than 0,
        // and Int and Choice cut fractions off, so a default of 2.9 becomes 2. For a Choice the
        // default is an index into choices.
        std::unique_ptr<juce::RangedAudioParameter> createHostParameter (const ParamData& d)
        {
            const juce::ParameterID parameterId { d.id, d.versionHint };

            switch (d.type)
            {
                case ParamType::Bool:
                    return std::make_unique<juce::AudioParameterBool> (
                        parameterId, d.name, d.defaultValue != 0.0f,
                        juce::AudioParameterBoolAttributes()
                            .withStringFromValueFunction (d.stringFromBool)
                            .withValueFromStringFunction (d.boolFromString)
                            .withAutomatable (d.isAutomatable)
                            .withMeta (d.isMetaParameter)
                            .withCategory (d.parameterCategory));

                case ParamType::Int:
                    return std::make_unique<juce::AudioParameterInt> (
                        parameterId, d.name, static_cast<int> (d.range.start), static_cast<int> (d.range.end),
                        static_cast<int> (d.defaultValue),
                        juce::AudioParameterIntAttributes()
                            .withStringFromValueFunction (d.stringFromInt)
                            .withValueFromStringFunction (d.intFromString)
                            .withAutomatable (d.isAutomatable)
                            .withMeta (d.isMetaParameter)
                            .withCategory (d.parameterCategory));

                case ParamType::Choice:
                    return std::make_unique<juce::AudioParameterChoice> (
                        parameterId, d.name, d.choices, static_cast<int> (d.defaultValue),
                        juce::AudioParameterChoiceAttributes()
                            .withStringFromValueFunction (d.stringFromInt)
                            .withValueFromStringFunction (d.intFromString)
                            .withAutomatable (d.isAutomatable)
                            .withMeta (d.isMetaParameter)
                            .withCategory (d.parameterCategory));

                // Leaves the switch for the float parameter below, which also catches a type value
                // outside the enum, so each path returns a parameter.
                case ParamType::Float:
                    break;
            }

            return std::make_unique<juce::AudioParameterFloat> (
                parameterId, d.name, d.range, d.defaultValue,
                juce::AudioParameterFloatAttributes()
                    .withCategory (d.parameterCategory)
                    .withLabel ({})
                    .withStringFromValueFunction (d.stringFromValue)
                    .withAutomatable (d.isAutomatable)
                    .withMeta (d.isMetaParameter)
                    .withValueFromStringFunction (d.valueFromString));
        }
    }

    void ParameterManager::Listener::lfoChanged (const juce::String&, const LfoData&) {}

    ParameterManager::~ParameterManager()
    {
        stopDeliveries();

        // The state object is null if initialise did not run; otherwise this undoes the
        // registration made on its last line.
        if (valueTreeState != nullptr)
            valueTreeState->state.removeListener (this);
    }

    // Gives declarationFor and listenersFor the same failure, std::out_of_range, for an id that
    // was not registered.
    void ParameterManager::throwUnknownId()
    {
        throw std::out_of_range ("map::at:  key not found");
    }

    const ParamData& ParameterManager::declarationFor (const juce::String& id) const
    {
        const auto found = paramDatas.find (id);

        if (found == paramDatas.end())
            throwUnknownId();

        return found->second;
    }

    ParameterManager::LockedListeners& ParameterManager::listenersFor (const juce::String& id)
    {
        const auto found = parameterListeners.find (id);

        if (found == parameterListeners.end())
            throwUnknownId();

        return found->second;
    }

    void ParameterManager::initialise (juce::AudioProcessor& processor, juce::Array<ParamData> declarations,
                                       const juce::String& stateType)
    {
        // Registration comes before the state object is made, because the framework takes the
        // complete set of parameters in its constructor.
        for (const auto& declaration : declarations)
            addParam (declaration);

        juce::AudioProcessorValueTreeState::ParameterLayout layout;

        for (auto& parameter : parameterLayout)
            layout.add (std::move (parameter));

        // The moves left only null pointers behind; the parameters now belong to the layout.
        parameterLayout.clear();
        valueTreeState = std::make_unique<juce::AudioProcessorValueTreeState> (processor, nullptr,
                                                                               juce::Identifier (stateType),
                                                                               std::move (layout));

        // at once: the state object starts its timer as it is made, and when this is not the
        // message thread, a first tick there (100 ms on) would race with this thread's setup
        stopTreeFlushTimer();

        // For a hidden id the framework has no parameter and attaches nothing; setValue and
        // setNormValue report those changes themselves.
        for (const auto& declaration : declarations)
            valueTreeState->addParameterListener (declaration.id, this);

        // processPendingChanges lists an id at most once per call, so one slot for each
        // declaration is enough and the list does not have to grow on the audio thread.
        pendingCallbackIds.ensureStorageAllocated (declarations.size());

        for (const auto& [id, value] : hiddenValues)
            valueTreeState->state.appendChild (juce::ValueTree (hiddenParamType, { { hiddenParamName, id },
                                                                                   { hiddenParamValue, static_cast<double> (value.load()) } }),
                                               nullptr);

        // Records are created up front with index -1, meaning no LFO, so restoreLfoData only has
        // to store into atomic fields and does not insert into the map while another thread may be
        // searching it.
        for (const auto& [id, declaration] : paramDatas)
            if (declaration.lfoAssignable)
                lfoDatas.try_emplace (id);

        // Index i here belongs to index i of registrationOrder; processPendingChanges uses the two
        // side by side to get from a flag to its id without a map search.
        for (const auto& id : registrationOrder)
            entriesInRegistrationOrder.push_back (&parameterListeners.find (id)->second);

        messageThreadId = juce::Thread::getCurrentThreadId();
        // Added last, so the children appended above are not reported back to this object.
        valueTreeState->state.addListener (this);
    }

    // The framework's state object copies the parameter values into its tree on a timer
    // (every 20 to 500 ms), waking the message thread several times a second in every
    // instance, whether or not anything changed or plays. Every reader of the tree here
    // asks for a copy of it (copyState), which copies the values first, so the timer is
    // stopped. It is a private base of the state object; a C-style cast reaches it.
    void ParameterManager::stopTreeFlushTimer()
    {
        ((juce::Timer*) valueTreeState.get())->stopTimer();
    }

    // Works on its own copy, whose label is cleared. The default text functions still show the
    // unit, because they read the declaration they were created in and not this copy.
    void ParameterManager::addParam (ParamData d)
    {
        // The unit text reaches the host only through the text functions, never as the parameter's label.
        d.label = {};

        // Three choices give the range 0 to 2 in steps of 1. With an empty list jmax holds the end
        // at 0 instead of -1.
        if (d.type == ParamType::Choice)
            d.range = juce::NormalisableRange<float> (0.0f, static_cast<float> (juce::jmax (0, d.choices.size() - 1)), 1.0f);

        auto parameter = createHostParameter (d);

        // A hidden parameter keeps only an atomic value; the framework object made for it above is
        // destroyed when this method returns.
        if (d.isHostParameter)
            parameterLayout.push_back (std::move (parameter));
        else
            hiddenValues.try_emplace (d.id, d.defaultValue);

        // An id is listed only when its declaration was new to the map, so registrationOrder holds
        // no id twice.
        if (paramDatas.try_emplace (d.id, d).second)
            registrationOrder.add (d.id);

        parameterListeners.try_emplace (d.id);

        const juce::String id = d.id;
        // Queues each parameter once, so the first processPendingChanges runs the callbacks with
        // the initial values and the DSP does not wait for a first change.
        callbackQueue.addToFIFO (&id, 1);
    }

    const ParamData& ParameterManager::getParamData (const juce::String& id) const
    {
        return declarationFor (id);
    }

    // Null before initialise, and for a hidden id, which the framework does not know.
    juce::RangedAudioParameter* ParameterManager::getParam (const juce::String& id) const
    {
        if (valueTreeState == nullptr)
            return nullptr;

        return valueTreeState->getParameter (id);
    }

    // Returns the plain value, not the normalised one, from an atomic in either case, so the audio
    // thread can call it too. A host parameter reads as 0 until initialise has made the state
    // object; an unknown id throws.
    float ParameterManager::getValue (juce::String id) const
    {
        const auto& declaration = declarationFor (id);

        if (! declaration.isHostParameter)
            return hiddenValues.at (id).load();

        if (valueTreeState != nullptr)
            if (auto* raw = valueTreeState->getRawParameterValue (id))
                return raw->load();

        return 0.0f;
    }

    float ParameterManager::getNormalizedValue (juce::String id) const
    {
        const auto& declaration = declarationFor (id);

        // The limit keeps the result within 0 to 1 even for a hidden value outside its range,
        // which setValue stores as given: 12 in a range of 0 to 10 comes back as 1.
        if (! declaration.isHostParameter)
            return juce::jlimit (0.0f, 1.0f, declaration.range.convertTo0to1 (hiddenValues.at (id).load()));

        if (auto* parameter = getParam (id))
            return parameter->convertTo0to1 (getValue (id));

        return 0.0f;
    }

    // For a host parameter the framework reports the change back through parameterChanged, as this
    // object was attached in initialise. A hidden one has no such path, so it is reported here,
    // even when the value is the same as before. The last argument is ignored.
    void ParameterManager::setValue (const juce::String& id, float value, bool)
    {
        const auto& declaration = declarationFor (id);

        if (declaration.isHostParameter)
        {
            if (auto* parameter = getParam (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

            return;
        }

        // Stored before it is reported, because callbacks and delayed listeners fetch the value
        // with getValue when their turn comes.
        hiddenValues.at (id).store (value);
        parameterChanged (id, value);
    }

    void ParameterManager::setNormValue (const juce::String& id, float normalised, bool)
    {
        const auto& declaration = declarationFor (id);

        if (declaration.isHostParameter)
        {
            if (auto* parameter = getParam (id))
                parameter->setValueNotifyingHost (normalised);

            return;
        }

        // On a linear range from 20 to 220, 0.25 becomes 70. Listeners and callbacks get this
        // plain value.
        const auto value = declaration.range.convertFrom0to1 (normalised);
        hiddenValues.at (id).store (value);
        parameterChanged (id, value);
    }

    // Gestures exist for the host's benefit, so a hidden id does nothing here, though an unknown
    // one still throws.
    void ParameterManager::beginChangeGesture (const juce::String& id)
    {
        if (declarationFor (id).isHostParameter)
            if (auto* parameter = getParam (id))
                parameter->beginChangeGesture();
    }

    void ParameterManager::endChangeGesture (const juce::String& id)
    {
        if (declarationFor (id).isHostParameter)
            if (auto* parameter = getParam (id))
                parameter->endChangeGesture();
    }

    void ParameterManager::addParameterListener (juce::StringRef id, Listener* listener)
    {
        auto& entry = listenersFor (id);
        const juce::ScopedLock lock (entry.lock);
        entry.listeners.add (listener);
    }

    // Listeners are called with this lock held, so a removal from another thread waits for a
    // running call to end, after which the listener may be destroyed. The lock can be taken again
    // by the thread that holds it, so a listener may also remove itself from inside its call.
    void ParameterManager::removeParameterListener (juce::StringRef id, Listener* listener)
    {
        auto& entry = listenersFor (id);
        const juce::ScopedLock lock (entry.lock);
        entry.listeners.remove (listener);
    }

    // The id is null until the first processPendingChanges; before that no thread counts as the
    // audio thread.
    bool ParameterManager::isOnAudioThread() const noexcept
    {
        const auto audioThread = audioThreadId.load (std::memory_order_relaxed);
        return audioThread != nullptr && audioThread == juce::Thread::getCurrentThreadId();
    }

    // Asking the framework would take a lock, which an audio thread must not; the id is
    // taken at construction and again with every delivery of news from other threads,
    // should the framework move its message thread.
    bool ParameterManager::isOnMessageThread() const noexcept
    {
        return messageThreadId.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

    void ParameterManager::queueFromOtherThread (const juce::String& id)
    {
        // Writers take turns through this lock. The reading side does not take it, so the audio
        // thread does not wait for a writer.
        const juce::SpinLock::ScopedLockType lock (incomingWriterLock);
        incomingChanges.addToFIFO (&id, 1);
    }

    void ParameterManager::parameterChanged (const juce::String& id, float value)
    {
        // Looked up before the routes part, so an unknown id throws here and the audio route can
        // use its map searches without checking them.
        auto& entry = listenersFor (id);

        if (isOnAudioThread())
        {
            changedOnAudioThread (id, value);
            return;
        }

        // A host's own thread, or an audio thread that has not run a block of ours yet
        // (its automation arrives before the block): neither may wait for listeners.
        if (! isOnMessageThread())
        {
            changedOnUnknownThread (entry);
            return;
        }

        // While a preset loads, a parameter that presets leave alone changes for a moment without
        // listeners or callback hearing of it; loadPresetState then puts the old value back.
        if (isPresetLoading() && ! declarationFor (id).restoredByPresets)
            return;

        {
            const juce::ScopedLock lock (entry.lock);
            entry.listeners.call ([&] (Listener& listener) { listener.parameterChanged (id, value); });
        }

        // Only the id travels. The audio thread reads the value when it runs the callback, so
        // several quick changes end in one call with the newest value.
        queueFromOtherThread (id);
    }

    // Host automation arrives here. Listeners (the window's widgets) take locks and post
    // messages, so they are told on the message thread instead, with the value current then.
    void ParameterManager::changedOnAudioThread (const juce::String& id, float value) ZAVIDA_NONBLOCKING
    {
        // Frozen while a preset loads, so that lastValue still holds the value to put back
        // afterwards.
        if (! isPresetLoading())
            paramDatas.find (id)->second.lastValue = value;

        // No lock is needed: this queue is written and read on the audio thread, and the id waits
        // for the next processPendingChanges.
        callbackQueue.addToFIFO (&id, 1);

        // The entry's flag goes up before the common one, while deliver clears them in the
        // opposite order. A change that arrives during a delivery is therefore either picked up by
        // it or leaves the common flag raised for the next, which request() brings about.
        parameterListeners.find (id)->second.listenersToTell.store (true, std::memory_order_release);
        anyListenersToTell.store (true, std::memory_order_release);
        request();
    }

    void ParameterManager::changedOnUnknownThread (LockedListeners& entry) ZAVIDA_NONBLOCKING
    {
        // One pair of flags leads to the callback on the audio thread, the other to the listeners
        // on the message thread. Neither carries the value, and lastValue is left for
        // processPendingChanges to update.
        entry.callbackToRun.store (true, std::memory_order_release);
        anyCallbackToRun.store (true, std::memory_order_release);
        entry.listenersToTell.store (true, std::memory_order_release);
        anyListenersToTell.store (true, std::memory_order_release);
        request();
    }

    void ParameterManager::deliver()
    {
        messageThreadId = juce::Thread::getCurrentThreadId();

        // Cleared before the entries are visited: a change that arrives after the loop has passed
        // its entry raises this flag again and is found by the next delivery.
        if (! anyListenersToTell.exchange (false, std::memory_order_acq_rel))
            return;

        for (auto& [id, entry] : parameterListeners)
        {
            if (! entry.listenersToTell.exchange (false, std::memory_order_acq_rel))
                continue;

            // Read now rather than when the change came in, so ten changes since the last delivery
            // become one call with the current value.
            const auto value = getValue (id);
            const juce::ScopedLock lock (entry.lock);
            entry.listeners.call ([&, &changedId = id] (Listener& listener) { listener.parameterChanged (changedId, value); });
        }
    }

    // Collects the ids from both queues and the flags into one list without duplicates, then runs
    // each callback once. Returns true if any change was pending, even when the parameter
    // concerned has no callback.
    bool ParameterManager::processPendingChanges() ZAVIDA_NONBLOCKING
    {
        // Stored before the early return, so this thread is recognised by parameterChanged even if
        // its blocks have brought no change so far.
        audioThreadId.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

        // most blocks bring no change: three loads instead of reading both queues and
        // exchanging the flag
        if (incomingChanges.getNumReady() == 0 && callbackQueue.getNumReady() == 0
            && ! anyCallbackToRun.load (std::memory_order_acquire))
            return false;

        juce::String id;

        // Order of first arrival is kept: A, B, A leads to A, then B.
        while (callbackQueue.readFromFIFO (&id, 1) == 1)
            pendingCallbackIds.addIfNotAlreadyThere (id);

        // Changes from the message thread: their listeners heard them there already.
        while (incomingChanges.readFromFIFO (&id, 1) == 1)
        {
            // The message thread's route does not touch lastValue, so it is brought up to date
            // here, except during a preset load.
            if (! isPresetLoading())
                paramDatas.find (id)->second.lastValue = getValue (id);

            pendingCallbackIds.addIfNotAlreadyThere (id);
        }

        // Changes from other threads, told by a flag: their listeners hear of them later.
        if (anyCallbackToRun.exchange (false, std::memory_order_acq_rel))
        {
            // The common flag is already down at this point, so one raised behind the loop's back
            // is found in the next block.
            for (int i = 0; i < registrationOrder.size(); ++i)
            {
                if (! entriesInRegistrationOrder[static_cast<size_t> (i)]->callbackToRun.exchange (false, std::memory_order_acq_rel))
                    continue;

                const auto& flaggedId = registrationOrder.getReference (i);

                if (! isPresetLoading())
                    paramDatas.find (flaggedId)->second.lastValue = getValue (flaggedId);

                pendingCallbackIds.addIfNotAlreadyThere (flaggedId);
            }
        }

        // Runs only after everything has been gathered, so a parameter that came in by several
        // routes still gets a single call.
        for (const auto& pendingId : pendingCallbackIds)
        {
            const auto& declaration = paramDatas.find (pendingId)->second;

            if (declaration.callback)
                declaration.callback (getValue (pendingId));
        }

        const auto anyRan = ! pendingCallbackIds.isEmpty();
        // Keeps the storage reserved in initialise, so the next block can add ids without
        // allocating.
        pendingCallbackIds.clearQuick();
        return anyRan;
    }

    // Runs the callbacks of all parameters in registration order, whether or not they changed. It
    // empties the same queues as processPendingChanges, so the two must not run at the same time.
    void ParameterManager::applyAllNow()
    {
        juce::String id;

        // These ids can be dropped, as the full pass below covers them and changedOnAudioThread
        // has already set lastValue for its own changes.
        while (callbackQueue.readFromFIFO (&id, 1) == 1)
        {
        }

        while (incomingChanges.readFromFIFO (&id, 1) == 1)
            if (! isPresetLoading())
                paramDatas.find (id)->second.lastValue = getValue (id);

        // Only the callback flags are lowered; the listeners' flags stay up, so deliver still
        // tells them.
        anyCallbackToRun = false;

        for (auto* entry : entriesInRegistrationOrder)
            entry->callbackToRun = false;

        for (const auto& registeredId : registrationOrder)
            if (const auto& declaration = paramDatas.find (registeredId)->second; declaration.callback)
                declaration.callback (getValue (registeredId));
    }

    // Called when the state object is given another tree, as replaceState does in loadPresetState.
    // The framework updates its own parameters from that tree, while the hidden ones are read
    // here.
    void ParameterManager::valueTreeRedirected (juce::ValueTree& tree)
    {
        for (const auto& child : tree)
        {
            if (! child.hasType (hiddenParamType))
                continue;

            const auto name = child.getProperty (hiddenParamName).toString();
            const auto found = paramDatas.find (name);

            if (found == paramDatas.end())
                break;

            // The declared default stands in when the child has no value property.
            const auto fallback = found->second.defaultValue;
            // A hidden parameter that presets leave alone takes the stored value here too;
            // loadPresetState sets it back from lastValue later.
            setValue (name, StoredNumber::asFloat (child.getProperty (hiddenParamValue, fallback), fallback));
        }
    }

    // Brings the hidden parameters' children up to date before the tree is saved; copying the tree
    // does this only for host parameters. A child can be absent after a state without it was
    // loaded, and is then added again.
    void ParameterManager::flushParamsToTree()
    {
        auto& state = valueTreeState->state;

        for (const auto& [id, value] : hiddenValues)
        {
            auto child = state.getChildWithProperty (hiddenParamName, id);

            if (child.isValid())
                child.setProperty (hiddenParamValue, static_cast<double> (value.load()), nullptr);
            else
                state.appendChild (juce::ValueTree (hiddenParamType, { { hiddenParamName, id },
                                                                       { hiddenParamValue, static_cast<double> (value.load()) } }),
                                   nullptr);
        }
    }

    // Null for an id without a record, such as one declared as not assignable. The fields are
    // atomic one by one, so a reader may see a new index beside an old depth while restoreLfoData
    // is running.
    const LfoData* ParameterManager::getLfoData (const juce::String& id) const
    {
        const auto found = lfoDatas.find (id);
        return found != lfoDatas.end() ? &found->second : nullptr;
    }

    void ParameterManager::saveLfoData()
    {
        auto& state = valueTreeState->state;
        auto lfoTree = state.getChildWithName (lfoTreeType);

        if (! lfoTree.isValid())
        {
            lfoTree = juce::ValueTree (lfoTreeType);
            state.appendChild (lfoTree, nullptr);
        }

        // Emptied first, so that repeated saves replace the records instead of piling them up.
        lfoTree.removeAllChildren (nullptr);

        // Unassigned records are written too, with index -1, so that restoring them clears an LFO
        // assigned in the meantime.
        for (const auto& [id, data] : lfoDatas)
            lfoTree.appendChild (juce::ValueTree (lfoChildType, { { lfoIndex, data.index.load() },
                                                                  { lfoDepth, static_cast<double> (data.depth.load()) },
                                                                  { lfoParam, id },
                                                                  { lfoCurve, static_cast<double> (data.curve.load()) },
                                                                  { lfoMin, static_cast<double> (data.min.load()) },
                                                                  { lfoMax, static_cast<double> (data.max.load()) },
                                                                  { lfoUseDepth, data.useDepth.load() },
                                                                  { lfoInverted, data.inverted.load() } }),
                                 nullptr);
    }

    // Parameters with no record in the tree keep their current assignment, and records for unknown
    // or unassignable ids are skipped.
    void ParameterManager::restoreLfoData()
    {
        const auto lfoTree = valueTreeState->state.getChildWithName (lfoTreeType);

        if (! lfoTree.isValid())
            return;

        for (const auto& child : lfoTree)
        {
            const auto id = child[lfoParam].toString();

            if (id.isEmpty())
                continue;

            const auto found = lfoDatas.find (id);

            if (found == lfoDatas.end())
                continue;

            auto& data = found->second;
            // Taken before the fields are overwritten, to notice an LFO being removed: 2 to -1
            // makes the callback run again below, while 0 to 1 or -1 to -1 does not.
            const auto oldIndex = data.index.load();

            data.index = StoredNumber::asInt (child.getProperty (lfoIndex, -1), -1);
            data.depth = StoredNumber::asFloat (child.getProperty (lfoDepth, 0.0), 0.0f);
            // a stored record without the flag predates it and did not scale by depth
            data.useDepth = static_cast<bool> (child.getProperty (lfoUseDepth, false));
            data.inverted = static_cast<bool> (child.getProperty (lfoInverted, false));
            data.min = StoredNumber::asFloat (child.getProperty (lfoMin, 0.0), 0.0f);
            data.max = StoredNumber::asFloat (child.getProperty (lfoMax, 1.0), 1.0f);
            data.curve = StoredNumber::asFloat (child.getProperty (lfoCurve, 0.0), 0.0f);

            const auto listenerEntry = parameterListeners.find (id);

            if (listenerEntry != parameterListeners.end())
            {
                // All listeners of this call get the same copy, even if the record changes while
                // they run.
                const LfoData copy (data);
                const juce::ScopedLock lock (listenerEntry->second.lock);
                listenerEntry->second.listeners.call ([&id, &copy] (Listener& l) { l.lfoChanged (id, copy); });
            }

            // without its LFO the parameter's callback must run again with the plain value;
            // the callback queue has the audio thread as its only writer
            if (data.index.load() < 0 && oldIndex >= 0)
            {
                if (isOnAudioThread())
                    callbackQueue.addToFIFO (&id, 1);
                else
                    queueFromOtherThread (id);
            }
        }
    }

    // Returns an invalid tree if a single value is unusable, so a state is taken as a whole or not
    // at all. Only direct children are checked, which is where parameter values sit; the LFO
    // numbers one level deeper get their fallbacks in restoreLfoData.
    juce::ValueTree ParameterManager::readStateTree (const void* data, size_t size)
    {
        size_t bytesRead = 0;
        auto tree = CompleteTreeReader::read (data, size, bytesRead);

        // (a value no float can hold would be converted, by the framework too, with undefined results)
        const auto usableIfPresent = [] (const juce::ValueTree& child, const juce::Identifier& property)
        {
            // A missing property passes, since a child normally has one of the two at most and the
            // LFO tree has neither.
            return ! child.hasProperty (property) || StoredNumber::fitsFloat (child[property]);
        };

        // the framework finds a parameter's child by its id alone, whatever the child's type
        for (const auto& child : tree)
            if (! usableIfPresent (child, hostParamValue) || ! usableIfPresent (child, hiddenParamValue))
                return {};

        return tree;
    }

    // Fills in host parameters that the stored tree lacks, for example ones added after it was
    // saved. Hidden parameters are left out: one without a stored child keeps its current value.
    void ParameterManager::completeWithDefaults (juce::ValueTree& tree) const
    {
        for (const auto& [id, declaration] : paramDatas)
        {
            if (! declaration.isHostParameter || tree.getChildWithProperty (hostParamId, id).isValid())
                continue;

            tree.appendChild (juce::ValueTree (hostParamType, { { hostParamId, id },
                                                                { hostParamValue, static_cast<double> (declaration.defaultValue) } }),
                              nullptr);
        }
    }

    bool ParameterManager::loadPresetState (const void* data, int size)
    {
        if (size <= 0)
            return false;

        // Reading and completing happen before anything is changed, so a return of false leaves
        // the current state as it was.
        auto tree = readStateTree (data, static_cast<size_t> (size));

        if (! tree.isValid())
            return false;

        completeWithDefaults (tree);

        // Remembered rather than simply reset to false, so a caller that had already raised the
        // flag finds it still raised.
        const auto wasLoading = isPresetLoading();
        setPresetLoading (true);
        // Sets the host parameters through the framework and the hidden ones through
        // valueTreeRedirected, all while the loading flag keeps lastValue unchanged.
        valueTreeState->replaceState (tree);
        restoreLfoData();
        setPresetLoading (wasLoading);

        // Comes after the flag is put back, because parameterChanged would otherwise leave out
        // listeners and callback. If such a parameter stood at 0.7 and the preset says 0.2, it
        // reads 0.2 during the load and returns to 0.7 here.
        for (const auto& [id, declaration] : paramDatas)
            if (! declaration.restoredByPresets)
                setValue (id, declaration.lastValue);

        for (const auto& [id, declaration] : paramDatas)
        {
            if (declaration.isHostParameter)
                continue;

            for (const auto& child : tree)
            {
                // A hidden parameter's value may also be stored in the form used for host
                // parameters. Such a child came with the data, as completeWithDefaults adds none
                // for hidden ids, and it overrides the value read in valueTreeRedirected. The
                // first match counts.
                if (child.hasType (hostParamType) && child[hostParamId].toString() == id)
                {
                    if (declaration.restoredByPresets)
                        setValue (id, static_cast<float> (child[hostParamValue]));

                    break;
                }
            }
        }

        // Tells the listeners about the LFO records again, now that the values are final. The
        // stored indices are normally in place since the first call, so no callback is queued a
        // second time.
        restoreLfoData();
        return true;
    }
}

