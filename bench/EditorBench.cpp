// What the plug-in window costs while it sits open: the meters' timers run and read
// silence, nothing else happens. "core_percent" is the process's CPU time over the
// wall time the message loop ran. The reference is an empty window of the same size
// on the same display, in the same run.
#include <EditorWindow.h>
#include <PluginEditor.h>
#include <XScreen.h>
#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
    struct EmptyWindow : juce::Component
    {
        EmptyWindow() { setSize (832, 504); setOpaque (true); }
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff282828)); }
    };

    /** Runs the message loop with the window on screen and reports its share of a core. */
    void measureIdle (benchmark::State& state, juce::Component& window)
    {
        dazeduv::host::letXErrorsPass();
        window.addToDesktop (0);
        window.setVisible (true);

        if (window.getPeer() == nullptr)
        {
            state.SkipWithError ("no display");
            return;
        }

        dazeduv::host::runMessagesFor (500);
        double cpuSeconds = 0.0, wallSeconds = 0.0;

        for (auto _ : state)
        {
            const auto cpuStart = std::clock();
            const auto wallStart = juce::Time::getMillisecondCounterHiRes();
            dazeduv::host::runMessagesFor (1000);
            cpuSeconds += static_cast<double> (std::clock() - cpuStart) / CLOCKS_PER_SEC;
            wallSeconds += (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        }

        state.counters["core_percent"] = 100.0 * cpuSeconds / wallSeconds;
        window.removeFromDesktop();
    }

    void BM_IdleWindowReference (benchmark::State& state)
    {
        static const juce::ScopedJuceInitialiser_GUI gui;
        EmptyWindow window;
        measureIdle (state, window);
    }

    void BM_IdlePluginWindow (benchmark::State& state)
    {
        static const juce::ScopedJuceInitialiser_GUI gui;
        zavida::ZavidaAudioProcessor processor;
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        measureIdle (state, *editor);
        processor.editorBeingDeleted (editor.get());
    }
}

BENCHMARK (BM_IdleWindowReference)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (BM_IdlePluginWindow)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
