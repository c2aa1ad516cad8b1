#pragma once

namespace zavida
{
    /** The frames of every meter in the process, 30 a second, from one source: the
        refreshes of the display that shows them, where a DisplayFramePacer passes them
        on, or else one message-thread timer. Either way the framework wakes the message
        thread for the meters at most once a frame, however many of them are open.
        Meters hold the clock through a juce::SharedResourcePointer: it exists while any
        meter does, and its timer runs only while something listens and no display
        paces it. Everything here happens on the message thread. */
    class FrameClock : private juce::Timer
    {
    public:
        class Listener
        {
        public:
            virtual ~Listener() = default;

            /** A frame has begun, elapsedMs after the one before it. */
            virtual void frameAdvanced (double elapsedMs) = 0;
        };

        /** The timer's interval; the rate at which the meters' bars fall. */
        static constexpr int frameIntervalMs = 33;

        FrameClock() = default;
        ~FrameClock() override;

        void addListener (Listener* listener);
        void removeListener (Listener* listener);
        int getNumListeners() const noexcept { return listeners.size(); }

        /** Gives every listener a frame in which elapsedMs have passed. */
        void advance (double elapsedMs);

        /** A display that shows some of the listeners is paced by a pacer from now on,
            or no longer: while any is, the clock's own timer rests. */
        void addDisplayPacer();
        void removeDisplayPacer();

        /** A paced display refreshed: a frame begins if one is due. */
        void displayRefreshed();

        /** While manual, frames come only from advance(): for a benchmark or a test
            that decides when each frame happens. */
        void setManual (bool shouldBeManual);

        /** Frames come, from the timer or from a display. */
        bool isRunning() const noexcept { return isTicking() || isPaced(); }
        bool isTicking() const noexcept { return isTimerRunning(); }
        bool isPaced() const noexcept { return ! manual && ! listeners.isEmpty() && numPacers > 0; }

        /** How many clocks in the process run their timer now. */
        static int getNumTicking() noexcept { return numTicking.load(); }

    private:
        void timerCallback() override;
        void beginFrame (double nowMs);
        void update();

        static constexpr double framePeriodMs = 1000.0 / 30.0;
        // a refresh this much before a frame is due still begins it, or at 60 Hz the
        // frames would often wait a third refresh and come 20 times a second
        static constexpr double earlyRefreshMs = 5.0;

        juce::Array<Listener*> listeners;
        double lastFrameMs = 0.0;
        double nextFrameDueMs = 0.0;
        int numPacers = 0;
        bool manual = false;

        static inline std::atomic<int> numTicking { 0 };

        JUCE_DECLARE_NON_COPYABLE (FrameClock)
    };
}
