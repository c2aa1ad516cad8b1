// Every block's time as a host's audio thread sees it. The built VST3 bundle is loaded
// through the framework's VST3 hosting and played by a thread of its own, at the pace a
// sound card asks for blocks (not back to back: background work gets the time it would
// have), with stereo noise at -12 dBFS in. Each block's CPU time and wall time are kept;
// reported as fractions of the block's duration: p50, p99, p99.9 and the worst
// ("cpu_*" and "wall_*"), and how many blocks took more than 0.3 of it ("wall_over_0.3").
// A host at that block size drops out when a block takes longer than its duration.
//
// Arguments: settings (0 the embedded default preset; 1 everything busy: the 5-second
// tail, the delay at full blend, Thicken diffusing), block size (0: a size that changes
// every block, 1 to 512), and whether the other core is kept busy by a thread spinning
// at normal priority. References in the same run, played the same way: the framework's
// own convolution reverb (juce::dsp::Convolution, 5-second response), and a processor
// that does the same fixed arithmetic in every block (about what ours does in a typical
// block), which shows what the machine itself adds: on a shared virtual machine even
// that loop now and then takes several times longer, in CPU time as well.
//
// The in-process variant plays the processor linked into this program, so that it can
// also report how late the background convolution was: jobs the audio thread did steps of
// itself, before they were due or at their due ("late_done_here"), and jobs it found a
// worker in a step of ("late_waited"), both per thousand jobs, and the steps of jobs it did
// before they were due ("steps_ahead", per thousand jobs). The small stages' jobs wake no worker, so most
// of them count as done here whenever the workers sleep; that is their plan, not lateness.
//
// Seconds per run: DAZEDUV_BENCH_SECONDS (default 10). Bundle: DAZEDUV_BENCH_BUNDLE
// (default the one this build made), so a bundle built from other sources can be timed
// in the same harness.
#include "../tests/BareProcessor.h"
#include "BenchTiming.h"

#include <PluginLoader.h>
#include <ParameterIds.h>
#include <PluginProcessor.h>
#include <Renderer.h>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int changingMaximum = 512;

    juce::File bundle()
    {
        if (const auto* path = std::getenv ("DAZEDUV_BENCH_BUNDLE"))
            return juce::File (path);

        return juce::File (DAZEDUV_BENCH_BUNDLE);
    }

    /** Keeps a core busy for as long as it lives, at normal priority. */
    class BusyCore
    {
    public:
        explicit BusyCore (bool wanted)
        {
            if (wanted)
                thread = std::thread ([this]
                {
                    volatile double x = 1.0;

                    while (running.load (std::memory_order_relaxed))
                        x = x * 1.0000001 + 1.0e-9;
                });
        }

        ~BusyCore()
        {
            running = false;

            if (thread.joinable())
                thread.join();
        }

    private:
        std::atomic<bool> running { true };
        std::thread thread;
    };

    struct BlockTimes
    {
        std::vector<double> cpuFractions, wallFractions;
        bool realtimePriority = false;
    };

    /** Plays the processor from a thread of its own, a block whenever the clock says one
        is due, and keeps each block's CPU and wall time as a fraction of its duration. */
    BlockTimes play (juce::AudioProcessor& processor, int blockSize, double seconds)
    {
        const auto maximum = blockSize > 0 ? blockSize : changingMaximum;
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        processor.setBusesLayout (layout);
        processor.setRateAndBufferSizeDetails (sampleRate, maximum);
        processor.prepareToPlay (sampleRate, maximum);

        BlockTimes times;
        const auto totalSamples = static_cast<int> (seconds * sampleRate);
        times.cpuFractions.reserve (static_cast<size_t> (totalSamples / (blockSize > 0 ? blockSize : 1) + 1));
        times.wallFractions.reserve (times.cpuFractions.capacity());

        std::atomic<bool> finished { false };

        std::thread audio ([&]
        {
            // as a host's audio thread runs, where the system allows it
            sched_param parameters {};
            parameters.sched_priority = 70;
            times.realtimePriority = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;

            juce::AudioBuffer<float> buffer (2, maximum);
            juce::MidiBuffer midi;
            juce::Random random (3);
            const auto start = std::chrono::steady_clock::now();

            for (int position = 0; position < totalSamples;)
            {
                const auto size = blockSize > 0 ? blockSize : 1 + random.nextInt (changingMaximum);
                std::this_thread::sleep_until (start + std::chrono::duration<double> (position / sampleRate));

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

                juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, size);
                const auto cpuStart = threadCpuSeconds();
                const auto wallStart = std::chrono::steady_clock::now();
                processor.processBlock (block, midi);
                const auto wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wallStart).count();
                const auto cpu = threadCpuSeconds() - cpuStart;
                const auto duration = size / sampleRate;
                times.cpuFractions.push_back (cpu / duration);
                times.wallFractions.push_back (wall / duration);
                position += size;
            }

            finished = true;
        });

        // this thread is the host's message thread meanwhile
        while (! finished)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        audio.join();
        processor.releaseResources();
        return times;
    }

    void report (benchmark::State& state, const BlockTimes& times)
    {
        for (const auto& [name, values] : { std::pair { "cpu", &times.cpuFractions }, std::pair { "wall", &times.wallFractions } })
        {
            const juce::String prefix (name);
            state.counters[(prefix + "_p50").toStdString()] = percentile (*values, 0.5);
            state.counters[(prefix + "_p99").toStdString()] = percentile (*values, 0.99);
            state.counters[(prefix + "_p999").toStdString()] = percentile (*values, 0.999);
            state.counters[(prefix + "_max").toStdString()] = values->empty() ? 0.0 : *std::max_element (values->begin(), values->end());
        }

        state.counters["blocks"] = static_cast<double> (times.wallFractions.size());
        state.counters["wall_over_0.3"] = static_cast<double> (std::count_if (times.wallFractions.begin(), times.wallFractions.end(),
                                                                              [] (double f) { return f > 0.3; }));

        // 0 is the first block after the preparation
        const auto& cpu = times.cpuFractions;
        state.counters["worst_block"] = cpu.empty() ? 0.0 : static_cast<double> (std::max_element (cpu.begin(), cpu.end()) - cpu.begin());
        state.counters["rt_priority"] = times.realtimePriority ? 1.0 : 0.0;
    }

    void applyBusySettings (juce::AudioProcessor& processor)
    {
        for (const auto& [id, text] : { std::pair { "flavour_reverb_tail", "5.0s" }, std::pair { "flavour_delay_blend", "100%" },
                                        std::pair { "thicken_diffuse", "100%" }, std::pair { "thicken_spread", "80%" } })
            dazeduv::host::setParameterFromText (processor, id, text);
    }

    std::string describe (int settings, int blockSize, bool busyCore)
    {
        return std::string (settings == 0 ? "default preset" : "everything busy") + ", "
               + (blockSize > 0 ? std::to_string (blockSize) + " samples" : "1..512 changing")
               + (busyCore ? ", other core busy" : "");
    }

    /** Plays one of ours with the benchmark's arguments (settings, block size, busy
        core) and reports its block times. */
    void playWithArguments (benchmark::State& state, juce::AudioProcessor& processor)
    {
        const auto settings = static_cast<int> (state.range (0));
        const auto blockSize = static_cast<int> (state.range (1));
        const auto busyCore = state.range (2) != 0;
        const BusyCore busy (busyCore);

        if (settings == 1)
            applyBusySettings (processor);

        report (state, play (processor, blockSize, benchRunSeconds()));
        state.SetLabel (describe (settings, blockSize, busyCore));
    }

    void BM_BlockTimesThroughTheBundle (benchmark::State& state)
    {
        for (auto _ : state)
        {
            juce::String error;
            auto plugin = dazeduv::host::loadPlugin (bundle(), error);

            if (plugin == nullptr)
            {
                state.SkipWithError (error.toRawUTF8());
                return;
            }

            playWithArguments (state, *plugin);
        }
    }

    void BM_BlockTimesInProcess (benchmark::State& state)
    {
        for (auto _ : state)
        {
            zavida::ZavidaAudioProcessor processor;
            playWithArguments (state, processor);

            auto& effect = processor.getEffect();
            ConvWrapper::Lateness late;

            for (const auto& part : { effect.flavourModule.reverb.getLateness(), effect.thickenModule.smear.convolver.getLateness() })
            {
                late.jobs += part.jobs;
                late.doneOnAudioThread += part.doneOnAudioThread;
                late.waitedForWorker += part.waitedForWorker;
                late.stepsDoneAhead += part.stepsDoneAhead;
            }

            const auto perThousand = late.jobs > 0 ? 1000.0 / static_cast<double> (late.jobs) : 0.0;
            state.counters["jobs"] = static_cast<double> (late.jobs);
            state.counters["late_done_here"] = static_cast<double> (late.doneOnAudioThread) * perThousand;
            state.counters["late_waited"] = static_cast<double> (late.waitedForWorker) * perThousand;
            state.counters["steps_ahead"] = static_cast<double> (late.stepsDoneAhead) * perThousand;
        }
    }

    /** The framework's convolution reverb, as a reference: juce::dsp::Convolution with a
        5-second decaying noise response. */
    class ReferenceReverb : public BareProcessor
    {
    public:
        static constexpr const char* name = "juce::dsp::Convolution, 5 s response";

        void prepareToPlay (double rate, int block) override
        {
            convolution.prepare ({ rate, static_cast<juce::uint32> (block), 2 });
            juce::AudioBuffer<float> response (2, static_cast<int> (5.0 * rate));
            juce::Random random (5);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < response.getNumSamples(); ++i)
                    response.setSample (c, i, 0.05f * (2.0f * random.nextFloat() - 1.0f)
                                                  * std::exp (-6.9f * static_cast<float> (i) / static_cast<float> (response.getNumSamples())));

            convolution.loadImpulseResponse (std::move (response), rate, juce::dsp::Convolution::Stereo::yes,
                                             juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

            // the response loads on the framework's own thread; give it time to arrive
            std::this_thread::sleep_for (std::chrono::milliseconds (500));
        }

        using BareProcessor::processBlock;

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            juce::dsp::AudioBlock<float> block (buffer);
            convolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

    private:
        juce::dsp::Convolution convolution { juce::dsp::Convolution::NonUniform { 512 } };
    };

    /** The same few thousand multiply-adds in every block, whatever comes in: what the
        machine adds to a block of known work. */
    class FixedWork : public BareProcessor
    {
    public:
        static constexpr const char* name = "fixed work";

        using BareProcessor::processBlock;

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            auto sum = 0.0f;

            for (int k = 0; k < 40000; ++k)
                sum = sum * 0.999f + static_cast<float> (k) * 1.0e-9f;

            buffer.applyGain (sum > 1.0e9f ? 0.5f : 1.0f);
        }
    };

    template <typename Reference>
    void BM_BlockTimesReference (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (0));

        for (auto _ : state)
        {
            Reference reference;
            report (state, play (reference, blockSize, benchRunSeconds()));
        }

        state.SetLabel (std::string (Reference::name) + ", "
                        + (blockSize > 0 ? std::to_string (blockSize) + " samples" : std::string ("1..512 changing")));
    }
}

BENCHMARK_TEMPLATE (BM_BlockTimesReference, FixedWork)->ArgName ("block")->Arg (64)->Arg (128)
    ->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK_TEMPLATE (BM_BlockTimesReference, ReferenceReverb)->ArgName ("block")->Arg (64)->Arg (128)->Arg (512)->Arg (0)
    ->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK (BM_BlockTimesThroughTheBundle)->ArgNames ({ "settings", "block", "busy_core" })
    ->ArgsProduct ({ { 0, 1 }, { 64, 128, 512, 0 }, { 0 } })->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK (BM_BlockTimesInProcess)->ArgNames ({ "settings", "block", "busy_core" })
    ->ArgsProduct ({ { 0, 1 }, { 64, 128 }, { 0, 1 } })->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
