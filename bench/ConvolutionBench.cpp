// Convolution reverb cost at 48 kHz stereo: our convolver, its later stages on a worker
// thread, side by side with juce::dsp::Convolution (through FFTW) on the same impulse
// responses, plus the bare arithmetic each partitioning needs.
//
// Counters, per second of audio: "thread_cpu" is the benchmark thread's CPU time (the
// audio thread), "process_cpu" that of the whole process (workers and JUCE's loader
// included). "worst_us" is the longest single block, "worst_frac" the same as a
// fraction of the block's duration; "worst_cpu_*" likewise in CPU time, "p999_*" the
// 99.9th percentile of the blocks' wall times.
// Engines: 0 ours, 1 JUCE NonUniform{512}, 2 JUCE's default, 3 ours without giving the
// workers real time between blocks (see runOurs), so the audio thread spins on them at
// every tail boundary, which a host running in real time would not see.
#include "../tests/convolution/WorkerThreadConvolver.h"

#include <fftconvolver/AudioFFT.h>
#include <fftconvolver/SplitComplex.h>

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include "ProcessCpu.h"
#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    using Partitioning = fftconvolver::TwoStageFFTConvolver::Partitioning;

    /** The cuts compared: 0 is the plug-in's at 48 kHz. */
    const Partitioning partitionings[] = {
        Partitioning::of (64, { 256, 1024, 8192 }),
        Partitioning::of (64, { 256, 2048, 8192 }),
        Partitioning::of (64, { 256, 2048, 16384 }),              // 8x each
        Partitioning::of (64, { 256, 1024, 4096 }),               // 4x each, no stage beyond 4096
        Partitioning::of (64, { 256, 1024, 4096, 16384 }),
        Partitioning::of (64, { 256, 1024, 4096, 16384, 65536 }),
        Partitioning::of (64, { 256, 512, 1024, 2048, 4096, 8192, 16384, 32768 }), // 2x: fewest products
        Partitioning::of (64, { 512, 2048, 8192, 32768 }),
        Partitioning::of (128, { 512, 2048, 8192, 32768 }),
        Partitioning::of (32, { 256, 1024, 8192 }),
    };

    std::string describe (const Partitioning& p)
    {
        auto text = std::to_string (p.headBlockSize);

        for (std::size_t s = 0; s < p.numStages; ++s)
            text += "/" + std::to_string (p.stageBlockSizes[s]);

        return text;
    }

    /** The stream length after which every stage's boundaries repeat. */
    std::size_t periodOf (const Partitioning& p) { return p.numStages > 0 ? p.stageBlockSizes[p.numStages - 1] : p.headBlockSize; }

    enum Engine { ours, juceNonUniform512, juceDefault, oursBackToBack };

    /** Decaying stereo noise, different in each channel; cached, as each benchmark
        function runs several times. */
    const juce::AudioBuffer<float>& impulseResponse (int milliseconds)
    {
        static std::map<int, juce::AudioBuffer<float>> cache;
        auto& ir = cache[milliseconds];

        if (ir.getNumSamples() == 0)
        {
            const auto length = static_cast<int> (sampleRate * milliseconds / 1000.0);
            ir.setSize (2, length);
            juce::Random random (milliseconds);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    ir.setSample (c, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f)
                                            * std::exp (-6.9f * static_cast<float> (i) / static_cast<float> (length)));
        }

        return ir;
    }

    void reportPerAudioSecond (benchmark::State& state, int blockSize, double processCpu, double worstSeconds)
    {
        const auto blockSeconds = blockSize / sampleRate;
        const auto audioSeconds = blockSeconds * static_cast<double> (state.iterations());
        state.counters["thread_cpu"] = benchmark::Counter (blockSeconds, benchmark::Counter::kIsIterationInvariantRate
                                                                             | benchmark::Counter::kInvert);
        state.counters["process_cpu"] = processCpu / audioSeconds;
        state.counters["worst_us"] = worstSeconds * 1.0e6;
        state.counters["worst_frac"] = worstSeconds / blockSeconds;
    }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
    }

    /** Times process (buffer) over fresh copies of the same noise, block by block;
        betweenBlocks() runs after each block, outside the worst-block timing. */
    template <typename Process, typename BetweenBlocks>
    void runBlocks (benchmark::State& state, int blockSize, Process&& process, BetweenBlocks&& betweenBlocks)
    {
        juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                source.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

        // On a shared machine the worst wall time also measures the other tenants, so the
        // worst block's CPU time is kept as well: it still shows any spike of the engine's
        // own, waits for its worker included. Both clocks are read for every engine.
        double worst = 0.0, worstCpu = 0.0;
        std::vector<double> durations;
        durations.reserve (static_cast<std::size_t> (state.max_iterations));
        const auto cpuBefore = processCpuSeconds();

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            const auto cpuStart = threadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            process (buffer);
            const auto end = std::chrono::steady_clock::now();
            worstCpu = std::max (worstCpu, threadCpuSeconds() - cpuStart);
            const auto duration = std::chrono::duration<double> (end - start).count();
            worst = std::max (worst, duration);

            if (durations.size() < durations.capacity())
                durations.push_back (duration);
            benchmark::ClobberMemory();
            betweenBlocks();
        }

        reportPerAudioSecond (state, blockSize, processCpuSeconds() - cpuBefore, worst);
        state.counters["worst_cpu_us"] = worstCpu * 1.0e6;
        state.counters["worst_cpu_frac"] = worstCpu * sampleRate / blockSize;

        // The 99.9th percentile stays clear of the rare stalls a shared machine adds.
        if (! durations.empty())
        {
            auto nth = durations.begin() + static_cast<std::ptrdiff_t> (durations.size() * 999 / 1000);
            std::nth_element (durations.begin(), nth, durations.end());
            state.counters["p999_us"] = *nth * 1.0e6;
            state.counters["p999_frac"] = *nth * sampleRate / blockSize;
        }
    }

    void runOurs (benchmark::State& state, const juce::AudioBuffer<float>& ir, int blockSize, bool waitForWorkers)
    {
        WorkerThreadConvolver channels[2];

        for (int c = 0; c < 2; ++c)
            channels[c].init (partitionings[0], ir.getReadPointer (c), static_cast<std::size_t> (ir.getNumSamples()));

        state.SetLabel ("ours " + describe (partitionings[0]) + (waitForWorkers ? "" : ", back to back"));
        state.counters["memory_bytes"] = static_cast<double> (2 * channels[0].getMemoryBytes());

        runBlocks (state, blockSize, [&] (juce::AudioBuffer<float>& buffer)
        {
            for (int c = 0; c < 2; ++c)
                channels[c].process (buffer.getReadPointer (c), buffer.getWritePointer (c), static_cast<std::size_t> (blockSize));
        },
        [&]
        {
            // In a host the worker has a whole stage block of real time for each job; here
            // the blocks come back to back, so give it that time, asleep, before going on.
            if (waitForWorkers)
                for (auto& channel : channels)
                    channel.waitUntilIdle();
        });
    }

    void runJuce (benchmark::State& state, const juce::AudioBuffer<float>& ir, int blockSize, Engine engine)
    {
        auto convolution = engine == juceNonUniform512 ? std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 512 })
                                                       : std::make_unique<juce::dsp::Convolution>();
        convolution->prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });

        juce::AudioBuffer<float> copy (ir);
        convolution->loadImpulseResponse (std::move (copy), sampleRate, juce::dsp::Convolution::Stereo::yes,
                                          juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);

        // The response loads on a background thread and then crossfades in: probe with an
        // impulse until it comes out as the response's first sample, fully faded in. A
        // probe that rang is left to ring out first, so it cannot colour the next one.
        juce::AudioBuffer<float> buffer (2, blockSize);
        const auto process = [&] { juce::dsp::AudioBlock<float> block (buffer); convolution->process (juce::dsp::ProcessContextReplacing<float> (block)); };
        bool settled = false;

        for (int attempt = 0; attempt < 2000 && ! settled; ++attempt)
        {
            buffer.clear();
            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, 1.0f);
            process();
            settled = std::abs (buffer.getSample (0, 0) - ir.getSample (0, 0)) < 1.0e-5f
                      && std::abs (buffer.getSample (1, 0) - ir.getSample (1, 0)) < 1.0e-5f;

            if (buffer.getMagnitude (0, blockSize) > 0.0f)
            {
                for (int done = 0; done <= ir.getNumSamples(); done += blockSize)
                {
                    buffer.clear();
                    process();
                }
            }
            else
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        if (! settled)
        {
            state.SkipWithError ("the impulse response never became active");
            return;
        }

        state.SetLabel (engine == juceNonUniform512 ? "juce::dsp::Convolution NonUniform{512}" : "juce::dsp::Convolution default");
        runBlocks (state, blockSize, [&] (juce::AudioBuffer<float>& b) { juce::dsp::AudioBlock<float> block (b); convolution->process (juce::dsp::ProcessContextReplacing<float> (block)); },
                   [] {});
    }

    void Convolution (benchmark::State& state)
    {
        const auto engine = static_cast<Engine> (state.range (0));
        const auto blockSize = static_cast<int> (state.range (1));
        const auto& ir = impulseResponse (static_cast<int> (state.range (2)));
        const juce::ScopedNoDenormals noDenormals;

        if (engine == ours || engine == oursBackToBack)
            runOurs (state, ir, blockSize, engine == ours);
        else
            runJuce (state, ir, blockSize, engine);
    }

    /** Our convolver with every stage done inline, for each partitioning: whole periods
        of the largest stage per iteration, no per-block clocks. "thread_cpu" is all of
        the work; "head_cpu" the part the audio thread keeps when the workers are on
        time (the head alone, timed on its own in the same way). Stereo, host blocks of
        the given size. */
    void ConvolutionOneThread (benchmark::State& state)
    {
        const auto blockSize = static_cast<std::size_t> (state.range (0));
        const auto& ir = impulseResponse (static_cast<int> (state.range (1)));
        const auto& partitioning = partitionings[state.range (2)];
        const auto period = periodOf (partitioning);
        const juce::ScopedNoDenormals noDenormals;
        fftconvolver::TwoStageFFTConvolver channels[2], heads[2];
        const auto headOnly = Partitioning::of (partitioning.headBlockSize, {});
        const auto headLength = std::min<std::size_t> (static_cast<std::size_t> (ir.getNumSamples()),
                                                       partitioning.numStages > 0 ? 2 * partitioning.stageBlockSizes[0] : period);

        for (int c = 0; c < 2; ++c)
        {
            channels[c].init (partitioning, ir.getReadPointer (c), static_cast<std::size_t> (ir.getNumSamples()));
            heads[c].init (headOnly, ir.getReadPointer (c), headLength);
        }

        juce::AudioBuffer<float> input (2, static_cast<int> (period)), output (2, static_cast<int> (period));
        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

        const auto runPeriod = [&] (fftconvolver::TwoStageFFTConvolver* convolvers)
        {
            for (std::size_t pos = 0; pos < period; pos += blockSize)
                for (int c = 0; c < 2; ++c)
                    convolvers[c].process (input.getReadPointer (c) + pos, output.getWritePointer (c) + pos, blockSize);

            benchmark::ClobberMemory();
        };

        // the head alone, for as many periods as a tenth of a second of CPU takes
        const auto headStart = threadCpuSeconds();
        std::size_t headPeriods = 0;

        while (threadCpuSeconds() - headStart < 0.1)
        {
            runPeriod (heads);
            ++headPeriods;
        }

        const auto headSeconds = (threadCpuSeconds() - headStart) / static_cast<double> (headPeriods);

        for (auto _ : state)
            runPeriod (channels);

        const auto periodSeconds = static_cast<double> (period) / sampleRate;
        state.SetLabel (describe (partitioning));
        state.counters["thread_cpu"] = benchmark::Counter (periodSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["head_cpu"] = headSeconds / periodSeconds;
        state.counters["memory_bytes"] = static_cast<double> (2 * channels[0].getMemoryBytes());
    }

    /** What a partitioning costs at the least: per channel, one FFT pair per head block
        with its products, and one FFT pair per stage block with the stage's products,
        each call transforming only whole blocks. Timed over stereo, as the rows above. */
    void ConvolutionArithmeticFloor (benchmark::State& state)
    {
        const auto irLen = static_cast<std::size_t> (sampleRate * static_cast<double> (state.range (0)) / 1000.0);
        const auto& partitioning = partitionings[state.range (1)];
        const auto period = periodOf (partitioning);

        struct Stage
        {
            fftconvolver::AudioFFT fft;
            fftconvolver::SplitComplexArray irSpectra, inputSpectra, sum;
            fftconvolver::AlignedBuffer time;
            std::size_t block = 0, parts = 0;

            void prepare (std::size_t blockSize, std::size_t numParts)
            {
                block = blockSize;
                parts = numParts;
                fft.init (2 * block);
                const auto bins = block + 1;
                irSpectra.allocate (std::max<std::size_t> (numParts, 1), bins);
                inputSpectra.allocate (std::max<std::size_t> (numParts, 1), bins);
                sum.allocate (1, bins);
                time.allocate (2 * block);

                for (std::size_t k = 0; k < irSpectra.numSpectra(); ++k)
                    for (std::size_t i = 0; i < bins; ++i)
                        irSpectra.re (k)[i] = irSpectra.im (k)[i] = 1.0e-3f * static_cast<float> ((i + k) % 7);
            }

            void runBlock()
            {
                if (parts == 0)
                    return;

                fft.fft (time.get(), inputSpectra.re (0), inputSpectra.im (0));
                sum.clear();

                for (std::size_t k = 0; k < parts; ++k)
                    fftconvolver::complexMultiplyAdd (sum.re (0), sum.im (0), inputSpectra.re (k), inputSpectra.im (k),
                                                      irSpectra.re (k), irSpectra.im (k), sum.numBins());

                fft.ifft (time.get(), sum.re (0), sum.im (0));
            }
        };

        // the head covers up to twice the first stage, each stage up to twice the next
        std::vector<std::unique_ptr<Stage>> stages;
        std::size_t start = 0;

        for (std::size_t s = 0; s <= partitioning.numStages && start < irLen; ++s)
        {
            const auto block = s == 0 ? partitioning.headBlockSize : partitioning.stageBlockSizes[s - 1];
            const auto end = s < partitioning.numStages ? std::min (irLen, 2 * partitioning.stageBlockSizes[s]) : irLen;

            for (int c = 0; c < 2; ++c)
            {
                stages.push_back (std::make_unique<Stage>());
                stages.back()->prepare (block, (end - start + block - 1) / block);
            }

            start = end;
        }

        for (auto _ : state)
        {
            for (auto& stage : stages)
                for (std::size_t b = 0; b < period / stage->block; ++b)
                    stage->runBlock();

            benchmark::ClobberMemory();
        }

        state.SetLabel ("FFT pairs and products only, " + describe (partitioning));
        state.counters["thread_cpu"] = benchmark::Counter (static_cast<double> (period) / sampleRate,
                                                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
} // namespace

BENCHMARK (Convolution)
    ->ArgNames ({ "engine", "block", "ir_ms" })
    ->ArgsProduct ({ { ours, juceNonUniform512, juceDefault, oursBackToBack }, { 64, 128, 512 }, { 5000, 500 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (ConvolutionOneThread)
    ->ArgNames ({ "block", "ir_ms", "cut" })
    ->ArgsProduct ({ { 64, 128, 512 }, { 5000, 2500 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (ConvolutionArithmeticFloor)
    ->ArgNames ({ "ir_ms", "cut" })
    ->ArgsProduct ({ { 5000, 2500, 500 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } })
    ->Unit (benchmark::kMicrosecond);
