namespace zavida
{
    ControlAttachedLabelEmitter::ControlAttachedLabelEmitter (const juce::String& name, float delayMs)
        : revertDelayMs (delayMs), controlName (name), currentText (name)
    {
    }

    ControlAttachedLabelEmitter::~ControlAttachedLabelEmitter()
    {
        stopTimer();
    }

    void ControlAttachedLabelEmitter::timerCallback()
    {
        // the mouse is still over the control: look again at the next tick
        if (holdText)
            return;

        stopTimer();
        emit (controlName);
    }

    void ControlAttachedLabelEmitter::restartRevertTimer()
    {
        startTimer (juce::jmax (1, static_cast<int> (revertDelayMs)));
    }

    void ControlAttachedLabelEmitter::holdValueText()
    {
        holdText = true;
        emit (currentText);
        restartRevertTimer();
    }

    void ControlAttachedLabelEmitter::releaseValueText()
    {
        holdText = false;

        if (! isTimerRunning())
            restartRevertTimer();
    }

    void ControlAttachedLabelEmitter::setValueText (const juce::String& text)
    {
        currentText = text;

        if (holdText)
            emit (currentText);
    }

    void ControlAttachedLabelEmitter::emit (const juce::String& text)
    {
        // A listener may remove itself while it is told, so each is looked up again in
        // the list before it is called; the list's own call() makes GCC warn about its
        // iterator, a false alarm we would rather not switch off.
        const auto receivers = listeners.getListeners();

        for (auto* receiver : receivers)
            if (listeners.contains (receiver))
                receiver->textChanged (text);
    }
}
