// Convolution reverb cost at 48 kHz stereo: our two-stage convolver, its far tail on a
// worker thread per channel, side by side with juce::dsp::Convolution (through FFTW)
// on the same impulse responses, plus the bare arithmetic our partitioning needs.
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

#include <sys/resource.h>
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
    constexpr std::size_t firstSize = 64, headSize = 512, tailSize = 2048;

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

    double processCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_SELF, &usage);
        return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
               + 1.0e-6 * static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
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
            channels[c].init (firstSize, headSize, tailSize, ir.getReadPointer (c), static_cast<std::size_t> (ir.getNumSamples()));

        state.SetLabel (waitForWorkers ? "fftconvolver two-stage 64/512/2048" : "fftconvolver two-stage, back to back");
        state.counters["memory_bytes"] = static_cast<double> (2 * channels[0].getMemoryBytes());

        runBlocks (state, blockSize, [&] (juce::AudioBuffer<float>& buffer)
        {
            for (int c = 0; c < 2; ++c)
                channels[c].process (buffer.getReadPointer (c), buffer.getWritePointer (c), static_cast<std::size_t> (blockSize));
        },
        [&]
        {
            // In a host the worker has a whole tail block of real time for its job; here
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

    /** Our convolver with the far tail done inline, timed like the floor below: whole
        periods of 2048 samples per iteration, no per-block clocks, so the two differ only
        in what the convolver does beyond the bare arithmetic (partial blocks, the small
        first partitions, overlap-add, copies). Stereo, host blocks of the given size. */
    void ConvolutionOneThread (benchmark::State& state)
    {
        const auto blockSize = static_cast<std::size_t> (state.range (0));
        const auto& ir = impulseResponse (static_cast<int> (state.range (1)));
        const auto first = static_cast<std::size_t> (state.range (2));
        const juce::ScopedNoDenormals noDenormals;
        fftconvolver::TwoStageFFTConvolver channels[2];

        for (int c = 0; c < 2; ++c)
            channels[c].init (first, headSize, tailSize, ir.getReadPointer (c), static_cast<std::size_t> (ir.getNumSamples()));

        juce::AudioBuffer<float> input (2, static_cast<int> (tailSize)), output (2, static_cast<int> (tailSize));
        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

        for (auto _ : state)
        {
            for (std::size_t pos = 0; pos < tailSize; pos += blockSize)
                for (int c = 0; c < 2; ++c)
                    channels[c].process (input.getReadPointer (c) + pos, output.getWritePointer (c) + pos, blockSize);

            benchmark::ClobberMemory();
        }

        state.SetLabel ("first partition " + std::to_string (first));
        state.counters["thread_cpu"] = benchmark::Counter (static_cast<double> (tailSize) / sampleRate,
                                                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    /** What our partitioning costs at the least: per 2048 samples and channel, one FFT
        pair per 512-block for the head and for the precalc segment with their 512-bin
        products, and one FFT pair of 4096 with the far tail's products; each call
        transforming only whole blocks. Timed over stereo, as the rows above. */
    void ConvolutionArithmeticFloor (benchmark::State& state)
    {
        const auto irLen = static_cast<std::size_t> (sampleRate * static_cast<double> (state.range (0)) / 1000.0);
        const auto headParts = (std::min (irLen, tailSize) + headSize - 1) / headSize;
        const auto precalcParts = irLen > tailSize ? (std::min (irLen, 2 * tailSize) - tailSize + headSize - 1) / headSize : 0;
        const auto tailParts = irLen > 2 * tailSize ? (irLen - 2 * tailSize + tailSize - 1) / tailSize : 0;

        struct Stage
        {
            fftconvolver::AudioFFT fft;
            fftconvolver::SplitComplexArray irSpectra, inputSpectra, sum;
            fftconvolver::AlignedBuffer time;
            std::size_t parts = 0;

            void prepare (std::size_t block, std::size_t numParts)
            {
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

        Stage head[2], precalc[2], tail[2];

        for (int c = 0; c < 2; ++c)
        {
            head[c].prepare (headSize, headParts);
            precalc[c].prepare (headSize, precalcParts);
            tail[c].prepare (tailSize, tailParts);
        }

        for (auto _ : state)
        {
            for (int c = 0; c < 2; ++c)
            {
                for (std::size_t b = 0; b < tailSize / headSize; ++b)
                {
                    head[c].runBlock();
                    precalc[c].runBlock();
                }

                tail[c].runBlock();
            }

            benchmark::ClobberMemory();
        }

        state.SetLabel ("FFT pairs and products only");
        state.counters["thread_cpu"] = benchmark::Counter (static_cast<double> (tailSize) / sampleRate,
                                                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
} // namespace

BENCHMARK (Convolution)
    ->ArgNames ({ "engine", "block", "ir_ms" })
    ->ArgsProduct ({ { ours, juceNonUniform512, juceDefault, oursBackToBack }, { 64, 128, 512 }, { 5000, 500 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (ConvolutionOneThread)
    ->ArgNames ({ "block", "ir_ms", "first" })
    ->ArgsProduct ({ { 64, 128, 512 }, { 5000 }, { 64, 128, static_cast<long> (headSize) } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK (ConvolutionArithmeticFloor)->ArgNames ({ "ir_ms" })->Arg (5000)->Arg (500)->Unit (benchmark::kMicrosecond);
