#pragma once

namespace zavida
{
    /** A thin vertical peak meter on the shared frame clock's 30 frames a second: the
        bar jumps up to each new level and falls to the floor in 30 frames, a marker
        holds the last upward jump and a clip light the last full-scale level, each for
        two seconds. A frame with nothing new to show draws nothing. */
    class MonoMeterBase : public juce::Component,
                          private FrameClock::Listener
    {
    public:
        enum ColourIds : int
        {
            backgroundColourId = zavida::WidgetColourIds::meterBackgroundColourId,
            meterColourId = zavida::WidgetColourIds::meterColourId,
            peakColourId = zavida::WidgetColourIds::meterPeakColourId,
            clipColourId = zavida::WidgetColourIds::meterClipColourId
        };

        /** The refresh and the two holds, each of which can be asked about like a timer
            of the meter's own; all of them run on the shared clock. */
        enum TimerIds : int
        {
            refreshTimerId = 0,
            peakHoldTimerId = 1,
            clipHoldTimerId = 2
        };

        MonoMeterBase (ZavidaPluginProcessor& processor, int index);
        ~MonoMeterBase() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void enablementChanged() override { repaint(); }
        void colourChanged() override { repaint(); }

        bool isTimerRunning (int timerId) const noexcept;
        int getTimerInterval (int timerId) const noexcept;
        /** Does now what the refresh or the end of a hold does when its time comes. */
        void timerCallback (int timerId);

        bool isClipActive() const noexcept { return clipActive; }
        bool isPeakActive() const noexcept { return peakActive; }
        float getPeakLevel() const noexcept { return peakLevel; }
        float getDisplayedLevel() const noexcept { return level.getCurrentValue(); }
        juce::Rectangle<float> getMeterArea() const noexcept { return meterArea; }
        juce::Rectangle<float> getClipArea() const noexcept { return clipArea; }

    protected:
        /** Reads the processor, moves the level and the holds, and gives the bar height to draw. */
        float updateLevel();
        void drawMeter (juce::Graphics& g, float barLevel);
        void layOut (float clipHeight, float gap);

        ZavidaPluginProcessor& processor;
        int index;
        juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> level;
        bool peakActive = false;
        bool clipActive = false;
        juce::Rectangle<float> meterArea;
        juce::Rectangle<float> clipArea;
        juce::NormalisableRange<float> range { -60.0f, 0.0f, 0.01f, 1.0f, false };
        float refreshRate = 30.0f;
        float releaseMs = 1000.0f;
        float attackMs = 250.0f;
        float holdMs = 2000.0f;
        float peakLevel = 0.0f;
        float maxLevel = 0.0f;

    private:
        void frameAdvanced (double elapsedMs) override;
        /** The processor's level on the meter's scale, 0 to 1; 0 while disabled. */
        float readNormalisedLevel();
        void endPeakHold();
        void endClipHold();

        juce::SharedResourcePointer<FrameClock> clock;
        // time left of each hold; a hold runs while its time is above zero
        double peakHoldLeftMs = 0.0;
        double clipHoldLeftMs = 0.0;

        JUCE_DECLARE_NON_COPYABLE (MonoMeterBase)
    };

    /** A dot that shows how much gain reduction a compressor applies, redrawn on the
        shared frame clock when its opacity would change. */
    class GainReductionMeterBase : public juce::Component,
                                   private FrameClock::Listener
    {
    public:
        GainReductionMeterBase (ZavidaPluginProcessor& processor, int index);
        ~GainReductionMeterBase() override;

        void enablementChanged() override { repaint(); }
        void colourChanged() override { repaint(); }

    protected:
        /** The reduction as a fraction of the full scale, 0 while disabled. */
        float readAmount() const;

        /** Reads the amount for painting and remembers the opacity it gives, so that
            frames in which the opacity stays the same draw nothing. */
        float updateAmount();

        /** The indicator's opacity for an amount. */
        static juce::uint8 alphaFor (float amount) noexcept;

        float maxReductionDb = 30.0f;
        ZavidaPluginProcessor& processor;
        int index;
        float rangeDb = 30.0f;

    private:
        void frameAdvanced (double elapsedMs) override;

        juce::SharedResourcePointer<FrameClock> clock;
        int shownAlpha = -1;   // none yet

        JUCE_DECLARE_NON_COPYABLE (GainReductionMeterBase)
    };
}
