// Cost of the editor's level meters: ten meters drawn once per frame, as the shared
// 33 ms frame clock has them. "core_percent_at_30fps" is the share of one core that 30
// such frames a second take. On screen the frame goes through the window's peer to the
// display (Xvfb on a build machine); into an image it is the drawing alone.
#include <LookAndFeel.h>
#include <ScreenAccess.h>
#include <benchmark/benchmark.h>


namespace
{
    struct SteadyProcessor : zavida::ZavidaPluginProcessor
    {
        void savePreset (juce::String) override {}
        float getPeakLevelLinear (int index) override
        {
            // a level that keeps moving, so every frame draws a new bar
            phase = std::fmod (phase + 0.37f, 1.0f);
            return 0.1f + 0.8f * phase * static_cast<float> (index % 3 + 1) / 3.0f;
        }
        float getGainReductionDb (int) override { return 6.0f; }

        float phase = 0.0f;
    };

    struct CountedMeter : zedavez::MonoMeter
    {
        CountedMeter (zavida::ZavidaPluginProcessor& p, int i, std::int64_t& count) : MonoMeter (p, i), paints (count) {}
        void paint (juce::Graphics& g) override { ++paints; MonoMeter::paint (g); }
        std::int64_t& paints;
    };

    struct MeterPanel : juce::Component
    {
        MeterPanel()
        {
            setLookAndFeel (&lookAndFeel);
            // the benchmark decides when a frame happens
            clock->setManual (true);

            for (int i = 0; i < 10; ++i)
            {
                auto& meter = *meters.add (std::make_unique<CountedMeter> (processor, i % 8, paints));
                meter.setColour (zavida::MonoMeterBase::backgroundColourId, juce::Colour (0xff161616));
                meter.setColour (zavida::MonoMeterBase::clipColourId, juce::Colour (0xffe41b1b));
                addAndMakeVisible (meter);
                meter.setBounds (38 + 80 * i, 154, 3, 267);
            }

            setSize (832, 504);
        }

        ~MeterPanel() override
        {
            meters.clear();
            clock->setManual (false);
            setLookAndFeel (nullptr);
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff282828)); }

        PluginLookAndFeel lookAndFeel;
        juce::SharedResourcePointer<zavida::FrameClock> clock;
        SteadyProcessor processor;
        std::int64_t paints = 0;
        juce::OwnedArray<zedavez::MonoMeter> meters;
    };

    void reportShareOfCore (benchmark::State& state, const MeterPanel& panel)
    {
        // proves that every meter really drew in every frame
        state.counters["meters_drawn_per_frame"] = static_cast<double> (panel.paints)
                                                   / static_cast<double> (state.iterations());
        state.counters["core_percent_at_30fps"] = benchmark::Counter (1.0 / 3000.0,
                                                                      benchmark::Counter::kIsIterationInvariantRate
                                                                          | benchmark::Counter::kInvert);
    }

    /** The meters on a window: each frame is a tick of the shared clock, which has the
        ten of them ask to be drawn, and the window's peer draws and shows them at once.
        Between frames the message loop runs untimed, so the peer hears that the last
        frame reached the display (it draws nothing while a frame is still on its way). */
    void BM_TenMetersOnScreen (benchmark::State& state)
    {
        static const juce::ScopedJuceInitialiser_GUI gui;
        dazeduv::host::prepareTheDisplay();
        MeterPanel panel;
        panel.addToDesktop (0);
        panel.setVisible (true);
        auto* peer = panel.getPeer();

        if (peer == nullptr)
        {
            state.SkipWithError ("no display");
            return;
        }

        auto* messages = juce::MessageManager::getInstance();
        messages->runDispatchLoopUntil (300);
        panel.paints = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            messages->runDispatchLoopUntil (20);
            state.ResumeTiming();

            panel.clock->advance (zavida::FrameClock::frameIntervalMs);
            peer->performAnyPendingRepaintsNow();
        }

        reportShareOfCore (state, panel);
        panel.removeFromDesktop();
    }

    void BM_TenMetersIntoImage (benchmark::State& state)
    {
        static const juce::ScopedJuceInitialiser_GUI gui;
        MeterPanel panel;
        juce::Image image (juce::Image::ARGB, 3, 267, true);

        for (auto _ : state)
        {
            for (auto* meter : panel.meters)
            {
                juce::Graphics g (image);
                meter->paint (g);
            }

            benchmark::DoNotOptimize (image.getPixelAt (1, 100));
        }

        reportShareOfCore (state, panel);
    }
}

BENCHMARK (BM_TenMetersOnScreen)->Iterations (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TenMetersIntoImage)->Unit (benchmark::kMicrosecond);
