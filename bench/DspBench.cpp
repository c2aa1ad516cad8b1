// CPU cost of the DSP blocks at 48 kHz stereo. "cpu_per_audio_s" is the CPU time one
// second of audio takes; the reference, one JUCE biquad per channel over the same
// audio, runs in the same process so ratios between the rows stay meaningful.
#include "ProcessCpu.h"

#include <ControlModule.h>
#include <FlavourModule.h>
#include <PluginProcessor.h>
#include <ReverbTails.h>

#include <chrono>
#include <SafetyLimiter.h>
#include <benchmark/benchmark.h>

namespace
{
    // Rate for every benchmark here except WholeProcessBlock, which takes its rate from its first
    // argument and so builds its own counters instead of calling reportAudioRate.
    constexpr double sampleRate = 48000.0;

    // The seed is fixed, so equal block sizes give identical samples in every run and every
    // benchmark. nextFloat lies in 0 to 1, which the scaling maps to -0.5 to 0.5. The generator
    // runs on from the left channel into the right, so the two channels carry different noise.
    juce::AudioBuffer<float> noiseBlock (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::Random random (1);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, 0.5f * (random.nextFloat() * 2.0f - 1.0f));

        return buffer;
    }

    juce::dsp::ProcessSpec specFor (int blockSize)
    {
        return { sampleRate, static_cast<juce::uint32> (blockSize), 2 };
    }

    // The counter takes the audio seconds in one iteration, multiplies by the iterations, divides
    // by the measured time and inverts the result, giving time per second of audio. A block of 128
    // at 48 kHz holds 2.667 ms, so an iteration that takes 26.67 us reports 0.01. It must be
    // called after the timing loop with the block size that loop processed.
    void reportAudioRate (benchmark::State& state, int blockSize)
    {
        state.counters["cpu_per_audio_s"] = benchmark::Counter (blockSize / sampleRate,
                                                                benchmark::Counter::kIsIterationInvariantRate
                                                                    | benchmark::Counter::kInvert);
    }

    /** Processes a fresh copy of noise each block, so the work is the same every time. */
    template <typename Process>
    void runBlocks (benchmark::State& state, Process&& process)
    {
        // The first argument has to be the block size in every benchmark that calls this. Callers
        // also prepare their processor from the same argument, so the two sizes agree.
        const auto blockSize = static_cast<int> (state.range (0));
        const auto source = noiseBlock (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        // Decaying filter and feedback states can sink into denormal numbers, which are slow on
        // many CPUs; flushing them to zero keeps the timing independent of that.
        const juce::ScopedNoDenormals noDenormals;

        for (auto _ : state)
        {
            // Processing happens in place, so without the copy each block would receive the
            // previous block's output. The sizes match, so passing true means no allocation inside
            // the timed loop; the copy itself is part of the measured time.
            buffer.makeCopyOf (source, true);
            process (buffer);
            // Makes the compiler treat the written samples as observed, so it can't drop the
            // processing as unused work.
            benchmark::ClobberMemory();
        }

        reportAudioRate (state, blockSize);
    }

    void ReferenceBiquad (benchmark::State& state)
    {
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>> filter;
        // The coefficients go in before prepare, because prepare creates the per-channel filters
        // and hands each of them this shared state object.
        filter.state = juce::dsp::IIR::Coefficients<float>::makeLowPass (sampleRate, 5000.0);
        filter.prepare (specFor (static_cast<int> (state.range (0))));

        runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
        {
            juce::dsp::AudioBlock<float> block (buffer);
            filter.process (juce::dsp::ProcessContextReplacing<float> (block));
        });
    }

    void ControlModuleAtDefaults (benchmark::State& state)
    {
        ControlModule module;
        module.inputGain.processor.setGainLinear (1.0f);
        module.outputGain.processor.setGainLinear (1.0f);
        module.distortion.outputGain.processor.setGainLinear (juce::Decibels::decibelsToGain (-8.5f));
        // 30 dB is a gain of about 31.6, and the -8.5 dB output gain above is about 0.376.
        module.distortion.driveGain = juce::Decibels::decibelsToGain (30.0);
        module.distortion.setToneSplitFrequency (4898.98f);
        module.lowCut.frequency = 20.0;
        module.highCut.frequency = 19999.998;
        module.prepare (specFor (static_cast<int> (state.range (0))));
        module.distortion.setQuality (static_cast<int> (state.range (1)));
        module.distortion.setMix (25.0);
        module.chopCompressor.setThreshold (-27.0f);
        module.chopCompressor.setRelease (30.0f);
        module.chopLimiter.setThreshold (-17.0f);

        runBlocks (state, [&] (juce::AudioBuffer<float>& buffer) { module.process (buffer); });
    }

    void SafetyLimiterOn (benchmark::State& state)
    {
        SafetyLimiter limiter;
        limiter.prepare (specFor (static_cast<int> (state.range (0))));
        runBlocks (state, [&] (juce::AudioBuffer<float>& buffer)
        {
            // Lifts the noise peaks from 0.5 to 1.5, past full scale, so the limiter is fed
            // material that exceeds it. The gain is timed along with the limiter.
            buffer.applyGain (3.0f);
            limiter.process (buffer);
        });
    }
}

namespace
{
    void ReverbTailGeneration (benchmark::State& state)
    {
        ReverbTails::Set tails;

        for (auto _ : state)
        {
            ReverbTails::generate (sampleRate, tails);
            // Reading one result through DoNotOptimize keeps the generated tails from counting as
            // unused.
            benchmark::DoNotOptimize (tails[9].getReadPointer (0));
        }
    }
}

BENCHMARK (ReverbTailGeneration)->Unit (benchmark::kMillisecond);
BENCHMARK (ReferenceBiquad)->Arg (64)->Arg (128)->Arg (512);
// second argument: the drive's quality (0 Normal, 1 High, 2 Ultra)
BENCHMARK (ControlModuleAtDefaults)->ArgsProduct ({ { 64, 128, 512 }, { 0 } })->Args ({ 128, 1 })->Args ({ 128, 2 });
BENCHMARK (SafetyLimiterOn)->Arg (64)->Arg (128)->Arg (512);

namespace
{
    // Goes through all parameters and compares IDs, converting the plain value to the 0 to 1 range
    // that setValueNotifyingHost expects. An ID that matches nothing is ignored without any error,
    // so a renamed parameter would quietly leave its default in the measurement.
    void setPlainValue (juce::AudioProcessor& processor, const juce::String& id, float plain)
    {
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->paramID == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (plain));
    }

    /** The whole plug-in as a host runs it: at its default settings, or with everything
        busy (the 5 s tail, the delay at full blend, full drive and Thicken wide); the
        fourth argument is the drive's quality (0 Normal, 1 High, 2 Ultra). */
    void WholeProcessBlock (benchmark::State& state)
    {
        const auto rate = static_cast<double> (state.range (0));
        const auto blockSize = static_cast<int> (state.range (1));
        zavida::ZavidaAudioProcessor processor;

        if (state.range (2) != 0)
        {
            setPlainValue (processor, "flavour_reverb_tail", 9.0f);
            setPlainValue (processor, "flavour_delay_blend", 100.0f);
            setPlainValue (processor, "control_drive", 100.0f);
            setPlainValue (processor, "thicken_width", 200.0f);
            setPlainValue (processor, "thicken_diffuse", 100.0f);
        }

        setPlainValue (processor, "quality", static_cast<float> (state.range (3)));
        // Comes after the parameter changes, so preparation and the whole warm-up already run with
        // the settings being measured.
        processor.prepareToPlay (rate, blockSize);

        juce::MidiBuffer midi;
        auto source = noiseBlock (blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        const juce::ScopedNoDenormals noDenormals;

        // past the start-up fades and the reverb's first swap
        for (int i = 0; i < static_cast<int> (rate) / blockSize; ++i)
        {
            // The block count rounds down to about one second: at 48 kHz and 512 samples, 93
            // blocks or 0.992 s.
            buffer.makeCopyOf (source, true);
            processor.processBlock (buffer, midi);
        }

        double worstBlockSeconds = 0.0;
        // Taken after the warm-up, so the difference read at the end leaves out start-up work.
        const auto processCpuBefore = processCpuSeconds();

        for (auto _ : state)
        {
            buffer.makeCopyOf (source, true);
            // The clock starts after the copy, so the worst block covers processBlock alone,
            // unlike the loop's own timing.
            const auto start = std::chrono::steady_clock::now();
            processor.processBlock (buffer, midi);
            worstBlockSeconds = std::max (worstBlockSeconds, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
            benchmark::ClobberMemory();
        }

        state.counters["cpu_per_audio_s"] = benchmark::Counter (blockSize / rate, benchmark::Counter::kIsIterationInvariantRate
                                                                                      | benchmark::Counter::kInvert);
        state.counters["worst_block_us"] = worstBlockSeconds * 1.0e6;
        // Fraction of the block's duration used by the slowest call. At 128 samples and 48 kHz a
        // block lasts 2667 us, so a worst block of 400 us gives 0.15; above 1 the call took longer
        // than the audio it produced.
        state.counters["worst_of_realtime"] = worstBlockSeconds / (blockSize / rate);

        // every thread's CPU, the convolvers' workers included: the audio thread's own
        // time depends on whether a worker or the audio thread did a tail's job
        state.counters["process_cpu_per_audio_s"] = (processCpuSeconds() - processCpuBefore)
                                                    / (static_cast<double> (state.iterations()) * blockSize / rate);
    }
}

namespace
{
    /** The Flavour module at its default levels with the 5 s tail, loaded and faded in. */
    void FlavourModuleFiveSecondTail (benchmark::State& state)
    {
        const auto blockSize = static_cast<int> (state.range (0));
        FlavourModule module;
        module.inputGain.processor.setGainLinear (1.0f);
        // The level is squared, 0.35 * 0.35 = 0.1225, and the delay below gets the same gain.
        module.reverbLevel.processor.setGainLinear (0.35f * 0.35f);
        module.delayLevel.processor.setGainLinear (0.35f * 0.35f);
        module.prepare (specFor (blockSize));
        module.selectTail (9, true);
        module.delay.setSyncTime (SyncedDelay::eighth, SyncedDelay::left);
        module.delay.setSyncTime (SyncedDelay::eighth, SyncedDelay::right);
        module.delay.setFeedback (0.25f);
        module.duckCompressor.setThreshold (-9.0f);
        module.tiltLow.setIsPowered (false);
        module.tiltHigh.setIsPowered (false);

        // This buffer is not refilled between passes; the measured blocks come from the separate
        // source in runBlocks.
        auto warmUp = noiseBlock (blockSize);

        for (int i = 0; i < static_cast<int> (sampleRate) / blockSize; ++i)
            module.process (warmUp);

        runBlocks (state, [&] (juce::AudioBuffer<float>& buffer) { module.process (buffer); });
    }
}

// With UseRealTime the iteration count and the rate counters follow wall time, so time spent
// waiting on another thread counts too.
BENCHMARK (FlavourModuleFiveSecondTail)->Arg (64)->Arg (128)->Arg (512)->UseRealTime();
BENCHMARK (WholeProcessBlock)->ArgsProduct ({ { 44100, 48000 }, { 32, 64, 128, 512 }, { 0 }, { 0 } })->UseRealTime();
// The third argument is 1 here, which selects the busy settings.
BENCHMARK (WholeProcessBlock)->ArgsProduct ({ { 48000 }, { 64, 128 }, { 1 }, { 0 } })->UseRealTime();
// Covers both higher qualities, each with default and busy settings: four rows.
BENCHMARK (WholeProcessBlock)->ArgsProduct ({ { 48000 }, { 128 }, { 0, 1 }, { 1, 2 } })->UseRealTime();
