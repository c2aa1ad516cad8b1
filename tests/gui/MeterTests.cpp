/*
 * Drives the level meter and the gain reduction dot from a fake processor and checks their state
 * and pixels. A test sets the processor's values and takes a snapshot; painting reads the level
 * and moves the meter on by one frame, so the number of snapshots is the number of frames. Holds
 * are ended by calling the timer callback directly, except in one check that waits for the real
 * timer. The last test paints straight into an image to count allocations.
 */
#include "GuiTestSupport.h"
#include "../AllocationCounter.h"

namespace meter_tests
{
using namespace guitest;

namespace
{
    struct FakeProcessor : zavida::ZavidaPluginProcessor
    {
        void savePreset (juce::String) override {}
        // Records which index the meter asked for. It starts at -1, so a meter that never asks
        // cannot pass for one that asked for index 3.
        float getPeakLevelLinear (int index) override { lastIndex = index; return peak; }
        float getGainReductionDb (int) override { return reduction; }

        float peak = 0.0f;
        float reduction = 0.0f;
        int lastIndex = -1;
    };

    /** A 3 x 267 meter, as in the editor, in distinct colours. */
    struct Meter
    {
        Meter()
        {
            window.addAndMakeVisible (meter);
            meter.setBounds (0, 0, 3, 267);
            // The four colours differ, so a single pixel tells which part was painted there. Only
            // the marker and the clip light contain red, which lets the marker be found by its red
            // channel alone.
            meter.setColour (zavida::MonoMeterBase::backgroundColourId, juce::Colours::blue);
            meter.setColour (zavida::MonoMeterBase::meterColourId, juce::Colours::lime);
            meter.setColour (zavida::MonoMeterBase::peakColourId, juce::Colours::white);
            meter.setColour (zavida::MonoMeterBase::clipColourId, juce::Colours::red);
        }

        // The meter reads from the processor and is a child of the window, so both are declared
        // first and outlive it.
        FakeProcessor processor;
        Window window;
        zedavez::MonoMeter meter { processor, 3 };
    };

    // Maps -60 to 0 dB onto 0 to 1. A level of 0.5 is -6.02 dB and gives 53.98 / 60 = 0.8997. Zero
    // gives minus infinity, which the limit turns into -60 dB and so 0.
    float normalised (float linear)
    {
        return (juce::jlimit (-60.0f, 0.0f, 20.0f * std::log10 (linear)) + 60.0f) / 60.0f;
    }
}

TEST (MonoMeter, LayoutAndRefreshTimer)
{
    Meter m;
    // The height of 267 divides into 6 for the clip light, a gap of 3 and 258 for the bar.
    EXPECT_EQ (m.meter.getClipArea(), juce::Rectangle<float> (0, 0, 3, 6));
    EXPECT_EQ (m.meter.getMeterArea(), juce::Rectangle<float> (0, 9, 3, 258));
    EXPECT_TRUE (m.meter.isTimerRunning (zavida::MonoMeterBase::refreshTimerId));
    EXPECT_EQ (m.meter.getTimerInterval (zavida::MonoMeterBase::refreshTimerId), 33);
}

TEST (MonoMeter, BarJumpsToLevelFallsInThirtyFramesAndMarkerHolds)
{
    Meter m;
    m.processor.peak = 0.5f;
    const auto u = normalised (0.5f);

    auto image = snapshot (m.meter);
    EXPECT_EQ (m.processor.lastIndex, 3);
    // The frame that jumps to the level already takes off its first thirtieth, so 0.8997 is shown
    // as 0.8697.
    const auto v = u * 29.0f / 30.0f;
    EXPECT_NEAR (m.meter.getDisplayedLevel(), v, 1e-5f);

    // The bar's top lies at 9 + 0.1303 * 258 = 42.6 and the marker's at 34.9, which rounds to row
    // 35. The rows read are therefore 44 inside the bar, 33 above the marker and 35 on it.
    const auto barTop = 9.0f + (1.0f - v) * 258.0f;
    const auto markerTop = 9.0f + (1.0f - u) * 258.0f;
    // the 1-pixel marker mostly covers the row its top falls in, or the next one
    const auto marker = static_cast<int> (std::round (markerTop));
    EXPECT_EQ (image.getPixelAt (1, static_cast<int> (barTop) + 2), juce::Colours::lime);
    EXPECT_EQ (image.getPixelAt (1, marker - 2), juce::Colours::blue);
    EXPECT_GT (image.getPixelAt (1, marker).getRed(), 127);
    EXPECT_EQ (image.getPixelAt (1, 2).getAlpha(), 0);   // no clip light
    EXPECT_TRUE (m.meter.isPeakActive());
    EXPECT_EQ (m.meter.getTimerInterval (zavida::MonoMeterBase::peakHoldTimerId), 2000);

    // silence: the bar falls linearly, reaching the floor after 30 frames
    m.processor.peak = 0.0f;

    // Counting starts at 2 because the snapshot above was frame 1. Each step takes off a thirtieth
    // of the original level, not of what is left, so frame 30 reaches exactly 0.
    for (int frame = 2; frame <= 30; ++frame)
    {
        snapshot (m.meter);
        EXPECT_NEAR (m.meter.getDisplayedLevel(), u * (30.0f - static_cast<float> (frame)) / 30.0f, 1e-4f);
    }

    image = snapshot (m.meter);
    EXPECT_EQ (image.getPixelAt (1, 265), juce::Colours::blue);
    // the marker stays until its hold ends
    EXPECT_GT (image.getPixelAt (1, marker).getRed(), 127);
    // Stands in for the end of the two seconds, so the test need not wait for them.
    m.meter.timerCallback (zavida::MonoMeterBase::peakHoldTimerId);
    EXPECT_EQ (m.meter.getPeakLevel(), 0.0f);
    EXPECT_FALSE (m.meter.isTimerRunning (zavida::MonoMeterBase::peakHoldTimerId));
}

TEST (MonoMeter, FullScaleLightsClipForTwoSeconds)
{
    Meter m;
    m.processor.peak = -1.0f;   // the magnitude counts
    auto image = snapshot (m.meter);

    EXPECT_TRUE (m.meter.isClipActive());
    EXPECT_EQ (image.getPixelAt (1, 2), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (1, 7).getAlpha(), 0);   // the 3-pixel gap
    EXPECT_EQ (m.meter.getTimerInterval (zavida::MonoMeterBase::clipHoldTimerId), 2000);

    // just under full scale keeps the light but does not restart it
    m.processor.peak = 0.99f;
    snapshot (m.meter);
    m.meter.timerCallback (zavida::MonoMeterBase::clipHoldTimerId);
    EXPECT_FALSE (m.meter.isClipActive());
    EXPECT_EQ (snapshot (m.meter).getPixelAt (1, 2).getAlpha(), 0);

    // and the real timer ends it too, counted from the block that clipped
    const auto start = juce::Time::getMillisecondCounter();
    m.processor.peak = 2.0f;
    snapshot (m.meter);
    // Without this, a repaint while the messages run would read full scale again and restart the
    // hold.
    m.processor.peak = 0.0f;
    EXPECT_TRUE (m.meter.isClipActive());
    EXPECT_TRUE (pumpUntil ([&m] { return ! m.meter.isClipActive(); }));
    // the framework's timers count a new period from their thread's last tick, so one may
    // end up to a tick early, more on a loaded machine: about two seconds, not one frame
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 1500u);
}

TEST (MonoMeter, DisabledReadsZeroAndOddInputsStaySafe)
{
    Meter m;
    // Full scale would light the clip if it were read, so the dark light and the level of 0 show
    // that a disabled meter ignores the processor.
    m.processor.peak = 1.0f;
    m.window.setEnabled (false);
    snapshot (m.meter);
    EXPECT_FALSE (m.meter.isClipActive());
    EXPECT_EQ (m.meter.getDisplayedLevel(), 0.0f);

    m.window.setEnabled (true);

    for (auto odd : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.0f, 1.0e-30f })
    {
        m.processor.peak = odd;
        snapshot (m.meter);
        // Comparisons with NaN are false, so a NaN that reached the displayed level would fail
        // here too.
        EXPECT_GE (m.meter.getDisplayedLevel(), 0.0f);
        EXPECT_LE (m.meter.getDisplayedLevel(), 1.0f);
    }
}

TEST (GainReductionMeter, DotAlphaFollowsReduction)
{
    FakeProcessor processor;
    Window window;
    zedavez::GainReductionMeter dot (processor, 1);
    window.addAndMakeVisible (dot);
    dot.setBounds (0, 0, 6, 6);
    dot.setColour (zedavez::GainReductionMeter::backgroundColourId, juce::Colours::black);
    dot.setColour (zedavez::GainReductionMeter::indicatorColourId, juce::Colours::white);

    struct Case { float db; float amount; int grey; };

    // The amount is the size of the reduction over 30 dB, limited to 1, and the sign does not
    // matter: 15 dB gives 0.5 and a grey of 128, while -45 dB would give 1.5 and stays at 1. White
    // over opaque black makes the grey equal to the amount times 255.
    for (const auto& c : { Case { 0.0f, 0.0f, 0 }, Case { -15.0f, 0.5f, 128 }, Case { 15.0f, 0.5f, 128 },
                           Case { 30.0f, 1.0f, 255 }, Case { -45.0f, 1.0f, 255 } })
    {
        processor.reduction = c.db;
        const auto image = snapshot (dot);
        EXPECT_FLOAT_EQ (dot.getAmount(), c.amount);
        EXPECT_NEAR (image.getPixelAt (3, 3).getRed(), c.grey, 1) << c.db;
        EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 255);
    }

    // The processor still reports -45 dB from the last case, so the black dot comes from being
    // disabled.
    window.setEnabled (false);
    EXPECT_EQ (snapshot (dot).getPixelAt (3, 3).getRed(), 0);
    EXPECT_FLOAT_EQ (dot.getAmount(), 0.0f);
}

TEST (Meters, PaintDoesNotAllocate)
{
    FakeProcessor processor;
    Window window;
    zedavez::MonoMeter meter (processor, 0);
    zedavez::GainReductionMeter dot (processor, 0);
    window.addAndMakeVisible (meter);
    window.addAndMakeVisible (dot);
    meter.setBounds (0, 0, 3, 267);
    dot.setBounds (10, 0, 6, 6);
    dot.setColour (zedavez::GainReductionMeter::backgroundColourId, juce::Colours::black);
    dot.setColour (zedavez::GainReductionMeter::indicatorColourId, juce::Colours::white);

    // Painting into an image made beforehand avoids snapshot, which creates a new image on each
    // call and would be counted.
    juce::Image image (juce::Image::ARGB, 16, 267, true);
    juce::Graphics g (image);

    // once first, so lazily made shared state (colour names, the renderer) exists
    processor.peak = 1.0f;
    processor.reduction = 12.0f;
    meter.paint (g);
    dot.paint (g);

    const float peaks[] { 1.0f, 0.3f, 0.0f, 0.7f, 0.01f };

    for (auto* component : { static_cast<juce::Component*> (&meter), static_cast<juce::Component*> (&dot) })
    {
        // A fresh counter for each component, started after all setup, so only the painting loop
        // is measured.
        const ScopedAllocationCounter counter;

        for (int frame = 0; frame < 60; ++frame)
        {
            processor.peak = peaks[frame % 5];
            // Runs from 0 to 34 dB and so passes the 30 dB at which the dot is full, while the
            // peaks alternate between clipping, silence and levels between.
            processor.reduction = static_cast<float> (frame % 35);
            component->paint (g);
        }

        EXPECT_EQ (counter.getCount(), 0u) << (component == &meter ? "meter" : "dot");
    }
}
} // namespace meter_tests
