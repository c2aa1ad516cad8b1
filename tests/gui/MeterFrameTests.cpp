// The meters on the shared frame clock: holds that last their time however long the
// frames are, frames that redraw a meter only when its picture changes, and one clock
// for every meter in the process that rides on the window's refreshes when it can.
#include "GuiTestSupport.h"
#include "EditorTestSupport.h"

#include <ScreenAccess.h>

namespace meter_frame_tests
{
using namespace guitest;
using zavida::FrameClock;

namespace
{
    struct FakeProcessor : zavida::ZavidaPluginProcessor
    {
        void savePreset (juce::String) override {}
        float getPeakLevelLinear (int) override { return peak; }
        float getGainReductionDb (int) override { return reduction; }

        float peak = 0.0f;
        float reduction = 0.0f;
    };

    /** Frames come only when the test asks for them, for as long as this lives. */
    struct ManualClock
    {
        ManualClock() { clock->setManual (true); }
        ~ManualClock() { clock->setManual (false); }

        juce::SharedResourcePointer<FrameClock> clock;
    };

    template <typename Meter>
    struct Counted : Meter
    {
        using Meter::Meter;
        void paint (juce::Graphics& g) override { ++paints; Meter::paint (g); }
        int paints = 0;
    };

    struct FrameCounter : FrameClock::Listener
    {
        explicit FrameCounter (FrameClock& c) : clock (c) { clock.addListener (this); }
        ~FrameCounter() override { clock.removeListener (this); }
        void frameAdvanced (double elapsedMs) override
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();

            if (frames++ == 0)
            {
                firstAt = now;
                firstElapsedMs = elapsedMs;
            }

            lastAt = now;
            totalMs += elapsedMs;
        }

        FrameClock& clock;
        int frames = 0;
        double totalMs = 0.0, firstElapsedMs = 0.0, firstAt = 0.0, lastAt = 0.0;
    };

    float normalised (float linear)
    {
        return (juce::jlimit (-60.0f, 0.0f, 20.0f * std::log10 (linear)) + 60.0f) / 60.0f;
    }
}

TEST (MeterFrames, HoldsLastTheirTimeHoweverLongTheFrames)
{
    // frames as the display gives them, from a busy message thread, and from a stalled one
    for (const auto frameMs : { 33.0, 100.0, 250.0, 700.0 })
    {
        SCOPED_TRACE (frameMs);
        FakeProcessor processor;
        ManualClock manual;
        Window window;
        zedavez::MonoMeter meter (processor, 0);
        window.addAndMakeVisible (meter);
        meter.setBounds (0, 0, 3, 267);

        double now = 0.0;
        const auto runUntilJustBefore = [&] (double end)
        {
            while (now + frameMs < end)
            {
                manual.clock->advance (frameMs);
                now += frameMs;
            }
        };
        const auto nextFrame = [&]
        {
            manual.clock->advance (frameMs);
            now += frameMs;
        };

        processor.peak = 1.0f;
        snapshot (meter);
        processor.peak = 0.0f;
        ASSERT_TRUE (meter.isPeakActive());
        ASSERT_TRUE (meter.isClipActive());

        // full scale again half-way: the clip light starts its two seconds afresh,
        // the marker (no new maximum) does not
        runUntilJustBefore (1000.0);
        const auto clipAgain = now;
        processor.peak = 1.0f;
        snapshot (meter);
        processor.peak = 0.0f;

        runUntilJustBefore (2000.0);
        EXPECT_TRUE (meter.isPeakActive());
        EXPECT_EQ (meter.getTimerInterval (zavida::MonoMeterBase::peakHoldTimerId), 2000);
        nextFrame();
        EXPECT_FALSE (meter.isPeakActive());
        EXPECT_EQ (meter.getPeakLevel(), 0.0f);
        EXPECT_FALSE (meter.isTimerRunning (zavida::MonoMeterBase::peakHoldTimerId));

        runUntilJustBefore (clipAgain + 2000.0);
        EXPECT_TRUE (meter.isClipActive());
        nextFrame();
        EXPECT_FALSE (meter.isClipActive());
    }
}

TEST (MetersOnScreen, AFrameRedrawsAMeterOnlyWhenItsPictureChanges)
{
    dazeduv::host::prepareTheDisplay();
    FakeProcessor processor;
    ManualClock manual;
    Window window;
    Counted<zedavez::MonoMeter> meter (processor, 0);
    Counted<zedavez::GainReductionMeter> dot (processor, 0);

    // draws only when the display exposes the window (which redraws everything there):
    // on a loaded machine that can still come while the frames are counted
    Counted<juce::Component> bystander;
    window.addAndMakeVisible (meter);
    window.addAndMakeVisible (dot);
    window.addAndMakeVisible (bystander);
    meter.setBounds (0, 0, 3, 267);
    dot.setBounds (10, 0, 6, 6);
    bystander.setBounds (100, 300, 20, 20);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return meter.paints > 0 && dot.paints > 0; }));

    // the display's own exposure of the new window may come late on a loaded machine and
    // redraw everything: counting starts once the window has been still for a while
    for (int seen = -1, waited = 0; seen != meter.paints + dot.paints && waited < 3000; waited += 150)
    {
        seen = meter.paints + dot.paints;
        pumpMessages (150);
    }

    // the window's peer draws what a frame asked for at its next refresh
    const auto frameDraws = [&] (int& paints)
    {
        const auto before = paints;
        manual.clock->advance (FrameClock::frameIntervalMs);
        return pumpUntil ([&] { return paints > before; });
    };
    const auto frameDrawsNothing = [&] (double frameMs = FrameClock::frameIntervalMs)
    {
        const auto before = meter.paints + dot.paints;
        const auto exposures = bystander.paints;
        manual.clock->advance (frameMs);
        pumpMessages (60);
        return meter.paints + dot.paints == before || bystander.paints != exposures;
    };

    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE (frameDrawsNothing()) << "silence on the floor";

    // a level: the bar jumps, then falls a thirtieth of it each frame, one drawing each
    processor.peak = 0.5f;
    const auto u = normalised (0.5f);
    const auto dotPaints = dot.paints;
    const auto exposures = bystander.paints;
    ASSERT_TRUE (frameDraws (meter.paints));
    EXPECT_NEAR (meter.getDisplayedLevel(), u * 29.0f / 30.0f, 1e-5f);
    processor.peak = 0.0f;

    for (int frame = 2; frame <= 30; ++frame)
    {
        ASSERT_TRUE (frameDraws (meter.paints)) << frame;
        EXPECT_NEAR (meter.getDisplayedLevel(), u * static_cast<float> (30 - frame) / 30.0f, 1e-4f) << frame;
    }

    if (bystander.paints == exposures)
    {
        EXPECT_EQ (dot.paints, dotPaints);
    }

    // on the floor with the marker held: nothing changes until the hold's end clears it,
    // 2000 ms after the frame that drew the jump
    EXPECT_TRUE (frameDrawsNothing (2000.0 - 29.0 * FrameClock::frameIntervalMs - 1.0));
    EXPECT_TRUE (meter.isPeakActive());
    EXPECT_TRUE (frameDraws (meter.paints));
    EXPECT_FALSE (meter.isPeakActive());
    EXPECT_TRUE (frameDrawsNothing());

    // the dot redraws when its opacity changes, not for every change of the reduction
    processor.reduction = 15.0f;
    EXPECT_TRUE (frameDraws (dot.paints));
    EXPECT_TRUE (frameDrawsNothing());
    processor.reduction = 15.01f;
    EXPECT_TRUE (frameDrawsNothing());
    processor.reduction = 20.0f;
    EXPECT_TRUE (frameDraws (dot.paints));

    window.removeFromDesktop();
}

TEST (MetersOnScreen, OneClockServesEveryMeterAndRidesOnTheWindowsRefreshes)
{
    dazeduv::host::prepareTheDisplay();
    ASSERT_EQ (FrameClock::getNumTicking(), 0);

    {
        juce::SharedResourcePointer<FrameClock> clock;
        editortest::Editor first, second;

        // off screen: one timer for the eight bars and two dots of both windows
        EXPECT_EQ (clock->getNumListeners(), 20);
        EXPECT_EQ (FrameClock::getNumTicking(), 1);
        EXPECT_TRUE (first.content().controlMeterLeft.isTimerRunning (zavida::MonoMeterBase::refreshTimerId));

        // on screen the windows' refreshes drive the frames, and the timer rests
        for (auto* e : { &first, &second })
        {
            e->editor->addToDesktop (0);
            e->editor->setVisible (true);
            EXPECT_TRUE (e->content().meterFramePacer.isPacing());
        }

        EXPECT_EQ (FrameClock::getNumTicking(), 0);
        EXPECT_TRUE (clock->isPaced());
        EXPECT_TRUE (first.content().controlMeterLeft.isTimerRunning (zavida::MonoMeterBase::refreshTimerId));

        // two windows refreshing at their display's rate still make 30 frames a second
        pumpMessages (100);
        const FrameCounter counter (*clock);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        pumpMessages (1000);
        const auto wallMs = juce::Time::getMillisecondCounterHiRes() - start;
        const auto framePeriodMs = 1000.0 / 30.0;
        const auto expected = wallMs / framePeriodMs;
        // Frames are due a period apart; one that comes late (after a stall of the message
        // thread or of the display, by less than a period) still has its due, and the next
        // follows it as soon as that one is due, and a refresh a few ms early begins a frame.
        // So a window may hold the late frame of a due a period before it starts, the frames
        // due within it, and one due up to that early margin after it ends: a fixed margin
        // however busy the machine, and far below what two windows driving the frames each
        // at their own refresh rate would give.
        const auto earlyMarginMs = 5.0;
        const auto mostFrames = static_cast<int> ((wallMs + framePeriodMs + earlyMarginMs) / framePeriodMs) + 1;
        EXPECT_LE (counter.frames, mostFrames);
        EXPECT_GE (counter.frames, static_cast<int> (expected * 0.5));
        // and the time they tell their listeners is the real time that passed between
        // them (from the first frame counted to the last: how long the frame before the
        // first had been, or how soon the window ends after the last, is the machine's)
        ASSERT_GE (counter.frames, 2);
        EXPECT_NEAR (counter.totalMs - counter.firstElapsedMs, counter.lastAt - counter.firstAt, 20.0);
    }

    // the last meter gone, nothing ticks
    EXPECT_EQ (FrameClock::getNumTicking(), 0);
}
} // namespace meter_frame_tests
