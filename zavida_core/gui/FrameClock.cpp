namespace zavida
{
    FrameClock::~FrameClock()
    {
        listeners.clear();
        update();
    }

    void FrameClock::addListener (Listener* listener)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        if (listeners.isEmpty())
        {
            // time that passed while nothing listened belongs to no frame
            lastFrameMs = juce::Time::getMillisecondCounterHiRes();
            nextFrameDueMs = lastFrameMs + framePeriodMs;
        }

        listeners.addIfNotAlreadyThere (listener);
        update();
    }

    void FrameClock::removeListener (Listener* listener)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        listeners.removeFirstMatchingValue (listener);
        update();
    }

    void FrameClock::addDisplayPacer()
    {
        ++numPacers;
        update();
    }

    void FrameClock::removeDisplayPacer()
    {
        jassert (numPacers > 0);
        --numPacers;
        update();
    }

    void FrameClock::setManual (bool shouldBeManual)
    {
        manual = shouldBeManual;
        update();
    }

    void FrameClock::advance (double elapsedMs)
    {
        // a listener may leave, or make others leave, during its frame
        for (int i = listeners.size(); --i >= 0;)
        {
            listeners.getUnchecked (i)->frameAdvanced (elapsedMs);
            i = juce::jmin (i, listeners.size());
        }
    }

    void FrameClock::displayRefreshed()
    {
        if (! isPaced())
            return;

        const auto now = juce::Time::getMillisecondCounterHiRes();

        // several windows may pace the clock, each at its display's rate
        if (now < nextFrameDueMs - earlyRefreshMs)
            return;

        // Due times step by a whole frame so that frames average 30 a second whatever the
        // display's rate; after a stall (a window that was hidden) they start afresh.
        nextFrameDueMs = now - nextFrameDueMs > framePeriodMs ? now + framePeriodMs
                                                              : nextFrameDueMs + framePeriodMs;
        beginFrame (now);
    }

    void FrameClock::timerCallback()
    {
        beginFrame (juce::Time::getMillisecondCounterHiRes());
    }

    void FrameClock::beginFrame (double nowMs)
    {
        // frames may come late on a busy message thread: the holds count real time
        const auto elapsed = nowMs - lastFrameMs;
        lastFrameMs = nowMs;
        advance (elapsed);
    }

    void FrameClock::update()
    {
        const auto shouldTick = ! manual && ! listeners.isEmpty() && numPacers == 0;

        if (shouldTick == isTimerRunning())
            return;

        if (shouldTick)
        {
            startTimer (frameIntervalMs);
            ++numTicking;
        }
        else
        {
            stopTimer();
            --numTicking;
        }
    }
}
