#pragma once

namespace zavida
{
    /** The source of the text under a control: the control's value while the mouse
        is over it (and shortly after), otherwise the control's name. */
    class ControlAttachedLabelEmitter : public juce::Timer
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;
            virtual void textChanged (const juce::String& text) = 0;
        };

        explicit ControlAttachedLabelEmitter (const juce::String& controlName, float revertDelayMs = 500.0f);
        ~ControlAttachedLabelEmitter() override;

        void timerCallback() override;

        virtual std::optional<juce::NormalisableRange<float>> getParameterRange() const { return {}; }
        virtual void setValueFromText (const juce::String&) {}

        void addListener (Listener* listener) { listeners.add (listener); }
        void removeListener (Listener* listener) { listeners.remove (listener); }

        /** Shows the value text from now on and restarts the countdown to the name. */
        void holdValueText();
        /** Lets the name come back at the next tick. */
        void releaseValueText();
        /** Stores the value's text; listeners hear it only while the value is shown. */
        void setValueText (const juce::String& text);
        /** Restarts the countdown whether or not it runs. */
        void restartRevertTimer();

        bool isHoldingText() const noexcept { return holdText; }
        const juce::String& getControlName() const noexcept { return controlName; }
        const juce::String& getValueText() const noexcept { return currentText; }
        const juce::String& getShownText() const noexcept { return holdText ? currentText : controlName; }

    protected:
        void emit (const juce::String& text);

        float revertDelayMs;
        juce::String controlName;
        juce::String currentText;
        bool holdText = false;
        juce::ListenerList<Listener> listeners;

    private:
        JUCE_DECLARE_NON_COPYABLE (ControlAttachedLabelEmitter)
    };
}
