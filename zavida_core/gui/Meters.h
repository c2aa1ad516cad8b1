#pragma once

namespace zavida
{
    /** A thin vertical peak meter that polls the processor about 30 times a second:
        the bar jumps up to each new level and falls to the floor in 30 frames, a
        marker holds the last upward jump and a clip light the last full-scale level,
        each for two seconds. */
    class MonoMeterBase : public juce::Component,
                          public juce::MultiTimer
    {
    public:
        enum ColourIds : int
        {
            backgroundColourId = zavida::WidgetColourIds::meterBackgroundColourId,
            meterColourId = zavida::WidgetColourIds::meterColourId,
            peakColourId = zavida::WidgetColourIds::meterPeakColourId,
            clipColourId = zavida::WidgetColourIds::meterClipColourId
        };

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
        void timerCallback (int timerId) override;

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
        JUCE_DECLARE_NON_COPYABLE (MonoMeterBase)
    };

    /** A dot that shows how much gain reduction a compressor applies. */
    class GainReductionMeterBase : public juce::Component,
                                   public juce::Timer
    {
    public:
        GainReductionMeterBase (ZavidaPluginProcessor& processor, int index);
        ~GainReductionMeterBase() override;

        void timerCallback() override { repaint(); }

    protected:
        /** The reduction as a fraction of the full scale, 0 while disabled. */
        float readAmount() const;

        float maxReductionDb = 30.0f;
        ZavidaPluginProcessor& processor;
        int index;
        float rangeDb = 30.0f;

    private:
        JUCE_DECLARE_NON_COPYABLE (GainReductionMeterBase)
    };
}
