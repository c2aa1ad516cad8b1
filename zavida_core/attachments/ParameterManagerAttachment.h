#pragma once

/** Follows one parameter of a ParameterManager and hands each new value to a callback
    on the message thread: at once when the change was made there, otherwise through
    one coalesced asynchronous update carrying the latest value. */
class ParameterManagerAttachment : public zavida::ParameterManager::Listener,
                                   public juce::AsyncUpdater
{
public:
    ParameterManagerAttachment (zavida::ParameterManager& manager, const juce::String& id,
                                std::function<void (float)> callback);
    ~ParameterManagerAttachment() override;

    void parameterChanged (const juce::String& id, float value) override;
    void handleAsyncUpdate() override;

    const juce::String& getParameterId() const noexcept { return parameterId; }
    float getLatestValue() const noexcept { return latestValue.load (std::memory_order_relaxed); }

private:
    zavida::ParameterManager& parameterManager;
    juce::String parameterId;
    std::atomic<float> latestValue { 0.0f };
    std::function<void (float)> valueCallback;

    JUCE_DECLARE_NON_COPYABLE (ParameterManagerAttachment)
};
