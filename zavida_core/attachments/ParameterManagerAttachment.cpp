// Registers with the manager for its whole lifetime and stores each reported value in latestValue;
// a direct call or a queued update then passes that stored value to the callback.
ParameterManagerAttachment::ParameterManagerAttachment (zavida::ParameterManager& manager, const juce::String& id,
                                                        std::function<void (float)> callback)
    : parameterManager (manager), parameterId (id), valueCallback (std::move (callback))
{
    parameterManager.addParameterListener (parameterId, this);
    latestValue.store (parameterManager.getValue (parameterId), std::memory_order_relaxed);
}

ParameterManagerAttachment::~ParameterManagerAttachment()
{
    // Unregister before cancelling, or a change arriving in between could queue another update.
    parameterManager.removeParameterListener (parameterId, this);
    cancelPendingUpdate();
}

void ParameterManagerAttachment::parameterChanged (const juce::String&, float value)
{
    latestValue.store (value, std::memory_order_relaxed);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // An update still queued would only repeat the value delivered here.
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ParameterManagerAttachment::handleAsyncUpdate()
{
    if (valueCallback)
        valueCallback (getLatestValue());
}
