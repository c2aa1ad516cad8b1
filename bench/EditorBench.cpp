// What the plug-in window costs while it sits open: the meters read silence at every
// frame, nothing else happens. "core_percent" is the process's CPU time over the
// wall time the message loop ran. The loop waits for events as a host's does (it does
// not poll). "message_thread_percent" is the message thread's own share: the drawing
// and the meters' work; the rest is the framework's timer thread, which an empty
// window keeps busy as well. The reference is an empty window of the same size on the
// same display, in the same run: the plug-in window is drawn at scale 1 (832 x 504),
// whatever the display's size, and "width" and "height" show that it was.
#include <EditorWindow.h>
#include <PluginEditor.h>
#include <ScreenAccess.h>
#include <benchmark/benchmark.h>

#include <ctime>
#include <time.h>

namespace juce
{
    // the framework's blocking wait for the next event, as its own dispatch loop uses it
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
    /** Wakes the loop ten times a second, so a loop over an idle window still ends on time. */
    struct Tick : juce::Timer
    {
        Tick() { startTimer (100); }
        ~Tick() override { stopTimer(); }
        void timerCallback() override {}
    };

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_nsec) * 1e-9;
    }

    void waitForEventsFor (double milliseconds)
    {
        const Tick tick;
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    struct EmptyWindow : juce::Component
    {
        EmptyWindow() { setSize (832, 504); setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff282828)); }
    };

    /** Runs the message loop with the window on screen and reports its share of a core. */
    void measureIdle (benchmark::State& state, juce::Component& window)
    {
        dazeduv::host::prepareTheDisplay();
        window.addToDesktop (0);
        window.setVisible (true);

        if (window.getPeer() == nullptr)
        {
            state.SkipWithError ("no display");
            return;
        }

        dazeduv::host::runMessagesFor (500);
        double cpuSeconds = 0.0, threadSeconds = 0.0, wallSeconds = 0.0;

        for (auto _ : state)
        {
            const auto cpuStart = std::clock();
            const auto threadStart = threadCpuSeconds();
            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            waitForEventsFor (1000.0);
            cpuSeconds += static_cast<double> (std::clock() - cpuStart) / CLOCKS_PER_SEC;
            threadSeconds += threadCpuSeconds() - threadStart;
            wallSeconds += (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        }

        state.counters["core_percent"] = 100.0 * cpuSeconds / wallSeconds;
        state.counters["message_thread_percent"] = 100.0 * threadSeconds / wallSeconds;
        state.counters["width"] = window.getWidth();
        state.counters["height"] = window.getHeight();
        window.removeFromDesktop();
    }

    void BM_IdleWindowReference (benchmark::State& state)
    {
        static const juce::ScopedJuceInitialiser_GUI gui;
        EmptyWindow window;
        measureIdle (state, window);
    }

    /** The empty window while a processor exists: what the processor's own timers cost
        with no editor open, apart from what the editor adds. */
    void BM_IdleWindowBesideProcessor (benchmark::State& state)
    {
        static const juce::ScopedJuceInitialiser_GUI gui;
        const zavida::ZavidaAudioProcessor processor;
        EmptyWindow window;
        measureIdle (state, window);
    }

    void BM_IdlePluginWindow (benchmark::State& state)
    {
        static const juce::ScopedJuceInitialiser_GUI gui;
        zavida::ZavidaAudioProcessor processor;
        // the window otherwise takes its size from the display's
        processor.getParameterManager().getState().setProperty (juce::Identifier (Config::Constants::SCALE_FACTOR_ID), 1.0, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        measureIdle (state, *editor);
        processor.editorBeingDeleted (editor.get());
    }
}

BENCHMARK (BM_IdleWindowReference)->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_IdleWindowBesideProcessor)->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_IdlePluginWindow)->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();
