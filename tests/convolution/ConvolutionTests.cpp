/*
 * Checks the FFT convolvers, and the transform beneath them, either against a direct-form sum in
 * double precision or bit for bit against another way of running the same convolver. Signals and
 * responses are noise from fixed seeds, and runInBlocks cuts them up as a host would, with
 * repeatable random sizes. One grid of response lengths and block sizes serves several convolver
 * set-ups, which share their slow references through a cache. The later tests cover stepped jobs,
 * skipped silence, unusual partitionings, in-place use, re-initialising, refused arguments and
 * allocation.
 */
#include "DecayingNoise.h"
#include "WorkerThreadConvolver.h"
#include "../AllocationCounter.h"

#include <fftconvolver/AudioFFT.h>
#include <fftconvolver/FFTConvolver.h>
#include <fftconvolver/TwoStageFFTConvolver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace convolution_tests
{
using fftconvolver::Sample;

namespace
{

    /** Host block sizes; 0 stands for random sizes from 1 to 3000. */
    constexpr std::size_t randomBlocks = 0;

    // The generator restarts from the same seed on each call, so two convolvers given random
    // blocks see the same boundaries. The bit-exact comparisons depend on that.
    template <typename Convolver>
    std::vector<Sample> runInBlocks (Convolver& convolver, const std::vector<Sample>& input, std::size_t blockSize)
    {
        // A filler no test expects: a sample the convolver fails to write shows up as an error,
        // where 0 could pass for silence.
        std::vector<Sample> output (input.size(), 123.0f);
        std::mt19937 random (7);
        std::uniform_int_distribution<std::size_t> randomSize (1, 3000);

        for (std::size_t pos = 0; pos < input.size();)
        {
            // The last block is cut to what remains: 9000 samples in blocks of 4096 go as 4096,
            // 4096 and 808.
            const auto len = std::min (input.size() - pos, blockSize == randomBlocks ? randomSize (random) : blockSize);
            convolver.process (input.data() + pos, output.data() + pos, len);
            pos += len;
        }

        return output;
    }

    /** Direct-form convolution at every stride-th output position (the others stay 0). */
    std::vector<double> directConvolution (const std::vector<Sample>& x, const std::vector<Sample>& ir, std::size_t stride)
    {
        std::vector<double> y (x.size(), 0.0);

        for (std::size_t n = 0; n < x.size(); n += stride)
        {
            double sum = 0.0;

            // The bound n + 1 keeps n - k from passing below 0, which treats the time before the
            // signal as silence. At n = 2 the sum is ir[0]x[2] + ir[1]x[1] + ir[2]x[0].
            for (std::size_t k = 0; k < std::min (ir.size(), n + 1); ++k)
                sum += static_cast<double> (ir[k]) * static_cast<double> (x[n - k]);

            y[n] = sum;
        }

        return y;
    }

    /** Largest error at the reference's positions, relative to the reference's peak. */
    double relativeError (const std::vector<Sample>& actual, const std::vector<double>& expected, std::size_t stride)
    {
        // The tiny floor avoids dividing by zero when the reference is silent. The stride must be
        // the one the reference was made with, or its untouched zeros would be compared with real
        // output.
        double peak = 1.0e-30, error = 0.0;

        for (std::size_t n = 0; n < expected.size(); n += stride)
        {
            peak = std::max (peak, std::abs (expected[n]));
            error = std::max (error, std::abs (static_cast<double> (actual[n]) - expected[n]));
        }

        return error / peak;
    }

    // The stride thins out the costly reference sums: 60000 samples at stride 7 leave 8572
    // positions to compute. The convolver still produces every sample; the ones between are not
    // compared.
    struct IrCase
    {
        std::size_t irLen, signalLen, stride;
    };

    using Partitioning = fftconvolver::TwoStageFFTConvolver::Partitioning;

    /** The plug-in's cut, short of its two largest stages, so that short signals reach every stage. */
    const Partitioning testPartitioning = Partitioning::of (64, { 256, 1024, 4096 });

    // Lengths around the head's partition (64) and the stages' starts (512, 2048, 8192),
    // a mid-sized and a 5 s response; signals run several of the largest blocks past the
    // response's start.
    const IrCase irCases[] = {
        { 1, 9000, 1 },       { 64, 9000, 1 },     { 65, 9000, 1 },
        { 511, 9000, 1 },     { 512, 9000, 1 },    { 513, 9000, 1 },
        { 2048, 12000, 1 },   { 2049, 12000, 1 },  { 8192, 20000, 1 },    { 8193, 20000, 1 },
        { 24000, 33000, 3 },  { 240000, 60000, 7 },
    };

    // Sizes below, at and above the head's 64, up to the largest stage's 4096; 17 never lines up
    // with a partition until many blocks have passed.
    const std::size_t hostBlockSizes[] = { 1, 17, 64, 512, 2048, 4096, randomBlocks };

    /** The direct convolutions take most of the suite's time; three suites share them. */
    const std::vector<double>& cachedReference (const IrCase& c, const std::vector<Sample>& ir, const std::vector<Sample>& input)
    {
        // Static, so the references outlive a single test. The slot comes from the address of c,
        // which must therefore be an element of irCases itself and not a copy. Nothing checks ir
        // and input against the stored result, so callers must pass the same ones for the same
        // case.
        static std::vector<std::vector<double>> references (std::size (irCases));
        auto& reference = references[static_cast<std::size_t> (&c - irCases)];

        if (reference.empty())
            reference = directConvolution (input, ir, c.stride);

        return reference;
    }

    // makeConvolver takes a response and returns an owning pointer. It is called afresh for each
    // block size, so no history carries over from one run to the next.
    template <typename MakeConvolver>
    void expectMatchesDirectConvolution (MakeConvolver&& makeConvolver)
    {
        // Restarts at 1 on each call, giving the first case seeds 1 and 2, the second 3 and 4, and
        // so on. That keeps cachedReference valid across tests; a different seed order in one of
        // them would compare against the wrong signal.
        unsigned seed = 1;

        for (const auto& c : irCases)
        {
            const auto ir = decayingNoise (c.irLen, seed++);
            const auto input = decayingNoise (c.signalLen, seed++);
            const auto& expected = cachedReference (c, ir, input);

            for (const auto blockSize : hostBlockSizes)
            {
                SCOPED_TRACE ("IR length " + std::to_string (c.irLen) + ", host block " + std::to_string (blockSize));
                auto convolver = makeConvolver (ir);
                const auto output = runInBlocks (*convolver, input, blockSize);
                EXPECT_LT (relativeError (output, expected, c.stride), 1.0e-4);
            }
        }
    }

    // Uses EXPECT_TRUE because gtest's fatal assertions need a function returning void. After a
    // failed init the test goes on with the convolver as init left it.
    template <typename Convolver>
    std::unique_ptr<Convolver> twoStage (const std::vector<Sample>& ir, const Partitioning& partitioning = testPartitioning)
    {
        auto convolver = std::make_unique<Convolver>();
        EXPECT_TRUE (convolver->init (partitioning, ir.data(), ir.size()));
        return convolver;
    }
} // namespace

TEST (FFTConvolver, MatchesDirectConvolution)
{
    expectMatchesDirectConvolution ([] (const std::vector<Sample>& ir)
    {
        auto convolver = std::make_unique<fftconvolver::FFTConvolver>();
        EXPECT_TRUE (convolver->init (512, ir.data(), ir.size()));
        return convolver;
    });
}

TEST (TwoStageFFTConvolver, MatchesDirectConvolutionWithSynchronousHooks)
{
    // The base class with no hook overridden, so the stages' jobs run on the calling thread.
    expectMatchesDirectConvolution ([] (const std::vector<Sample>& ir) { return twoStage<fftconvolver::TwoStageFFTConvolver> (ir); });
}

TEST (TwoStageFFTConvolver, MatchesDirectConvolutionOnAWorkerThread)
{
    expectMatchesDirectConvolution ([] (const std::vector<Sample>& ir) { return twoStage<WorkerThreadConvolver> (ir); });
}

TEST (TwoStageFFTConvolver, MatchesDirectConvolutionWithTheFirstPartitionAsLongAsTheHead)
{
    expectMatchesDirectConvolution ([] (const std::vector<Sample>& ir)
    {
        // The tightest fit allowed: a first stage no larger than the head. Stages start at twice
        // their block, here at 512 and 2048.
        return twoStage<WorkerThreadConvolver> (ir, Partitioning::of (256, { 256, 1024 }));
    });
}

TEST (FFTConvolver, WholeBlocksInStepsAreTheSameToTheBitAsProcess)
{
    // one partition, two, a few, and many: the older partitions' sums cut into steps
    constexpr std::size_t block = 512;

    for (const auto irLen : { std::size_t { 1 }, block, block + 1, 6 * block - 3, 41 * block })
    {
        SCOPED_TRACE ("IR length " + std::to_string (irLen));
        const auto ir = decayingNoise (irLen, 81);
        const auto input = decayingNoise (12 * block, 82);
        fftconvolver::FFTConvolver whole, stepped;
        ASSERT_TRUE (whole.init (block, ir.data(), ir.size()));
        ASSERT_TRUE (stepped.init (block, ir.data(), ir.size()));
        // With P partitions, the P - 1 older ones go in groups of four, rounded up, with at least
        // one such step and two more around them. 513 samples make P = 2 and 3 steps; 41 blocks
        // make P = 41 and 2 + 43 / 4 = 12 steps.
        EXPECT_EQ (stepped.getNumBlockSteps(), 2 + std::max<std::size_t> (1, ((irLen + block - 1) / block + 2) / 4));

        std::vector<Sample> expected (input.size()), output (input.size());

        for (std::size_t pos = 0; pos < input.size(); pos += block)
        {
            whole.process (input.data() + pos, expected.data() + pos, block);

            // Steps run in ascending order on the same block pointers, and the block's output is
            // compared once the last has run.
            for (std::size_t step = 0; step < stepped.getNumBlockSteps(); ++step)
                stepped.processBlockStep (step, input.data() + pos, output.data() + pos);
        }

        // Exact equality means the steps must add in the same order as process, since float sums
        // change with their order.
        EXPECT_EQ (output, expected);
    }
}

TEST (TwoStageFFTConvolver, JobsInSlicesAreTheSameToTheBitAsJobsWhole)
{
    // Each job done bit by bit as the calls approach its due, the rest at its due: what
    // a convolver whose workers never come does.
    struct Sliced : fftconvolver::TwoStageFFTConvolver
    {
        // Starts a job by resetting its count; the work itself is left to the two hooks below.
        void startBackgroundProcessing (std::size_t stage) override { stepsDone[stage] = 0; }

        // Does at most one step per call, and none before the second half of the stage's block:
        // for a 256-sample stage, once 128 samples or fewer remain. The count also stops it when
        // the job is already complete.
        void backgroundProcessingIsDueIn (std::size_t stage, std::size_t untilDue, std::size_t thisCall) override
        {
            if (thisCall > 0 && untilDue <= getStageBlockSize (stage) / 2 && stepsDone[stage] < getNumBackgroundSteps (stage))
                doBackgroundStep (stage, stepsDone[stage]++);
        }

        // Runs whatever steps are left, in order, or none if the job was finished ahead. The
        // stage's result is needed once this returns.
        void waitForBackgroundProcessing (std::size_t stage) override
        {
            while (stepsDone[stage] < getNumBackgroundSteps (stage))
                doBackgroundStep (stage, stepsDone[stage]++);
        }

        // One count per possible stage. No locking is needed, as the hooks run on the thread that
        // calls process.
        std::array<std::size_t, maximumStages> stepsDone {};
    };

    const auto ir = decayingNoise (60000, 83);
    const auto input = decayingNoise (40000, 84);

    for (const auto blockSize : { std::size_t { 1 }, std::size_t { 64 }, std::size_t { 700 }, randomBlocks })
    {
        SCOPED_TRACE ("host block " + std::to_string (blockSize));
        auto whole = twoStage<fftconvolver::TwoStageFFTConvolver> (ir);
        auto sliced = twoStage<Sliced> (ir);
        EXPECT_EQ (runInBlocks (*sliced, input, blockSize), runInBlocks (*whole, input, blockSize));
    }
}

TEST (TwoStageFFTConvolver, SkippedSilenceEqualsProcessedSilence)
{
    // A convolver lined up with a running stream must give, to the bit, what one that
    // heard the silence would give when the host's blocks then fall the same way: sound
    // must not depend on when a response was loaded.
    const auto ir = decayingNoise (9000, 71);
    const auto input = decayingNoise (14000, 72);

    // One less, equal and one more than 64, 1024 and 4096, where an off-by-one in the lined-up
    // positions would show; 12289 is three blocks of 4096 and one sample.
    for (const auto skipped : { 1, 63, 64, 65, 255, 256, 1000, 1023, 1024, 4095, 4096, 4097, 7001, 12289 })
    {
        SCOPED_TRACE ("skipped " + std::to_string (skipped));
        auto hearing = twoStage<fftconvolver::TwoStageFFTConvolver> (ir);
        const std::vector<Sample> silence (static_cast<std::size_t> (skipped), 0.0f);
        std::vector<Sample> silenceOut (silence.size());
        hearing->process (silence.data(), silenceOut.data(), silence.size());
        // Continues with the same convolver, whose position now lies past the silence. The random
        // block sizes start over, so both convolvers get identical cuts of the input.
        const auto heard = runInBlocks (*hearing, input, randomBlocks);

        auto skipping = twoStage<fftconvolver::TwoStageFFTConvolver> (ir);
        skipping->skipSilence (static_cast<std::size_t> (skipped));
        const auto output = runInBlocks (*skipping, input, randomBlocks);

        ASSERT_EQ (output, heard);
    }
}

TEST (TwoStageFFTConvolver, OddSizesAreRoundedAndStagesOutOfOrderAreLeftOut)
{
    const auto ir = decayingNoise (5000, 11);
    const auto input = decayingNoise (8000, 12);
    // One reference serves all the cases, because the partitioning must not change the sound.
    const auto expected = directConvolution (input, ir, 1);

    struct Case
    {
        Partitioning partitioning;
        // How many stages remain once sizes are rounded up to powers of two and unusable stages
        // are dropped.
        std::size_t stagesMade;
    };

    // With 5000 response samples, a 1024 stage starts at 2048 and is kept, while a 4096 stage
    // would start at 8192 and is dropped.
    for (const auto& c : { Case { Partitioning::of (300, { 300, 1000 }), 2 },  // 512 and 1024
                           Case { Partitioning::of (64, { 64 }), 1 },
                           Case { Partitioning::of (256, { 100 }), 0 },        // smaller than the head
                           Case { Partitioning::of (1, { 16 }), 1 },
                           Case { Partitioning::of (50, { 300, 1000 }), 2 },
                           Case { Partitioning::of (1000, { 256, 2048 }), 1 }, // 256 is smaller than the head
                           Case { Partitioning::of (1, { 2, 4 }), 2 },
                           Case { Partitioning::of (16, { 64, 64, 128 }), 2 }, // the second 64 is no larger
                           Case { Partitioning::of (64, {}), 0 },
                           Case { Partitioning::of (64, { 512, 4096 }), 1 } }) // 2 * 4096 is past the response
    {
        SCOPED_TRACE ("head " + std::to_string (c.partitioning.headBlockSize) + ", first stage "
                      + std::to_string (c.partitioning.stageBlockSizes[0]));
        auto convolver = twoStage<fftconvolver::TwoStageFFTConvolver> (ir, c.partitioning);
        EXPECT_EQ (convolver->getNumStages(), c.stagesMade);
        // A dropped stage must not lose its part of the response, so the output is checked as well
        // as the count.
        EXPECT_LT (relativeError (runInBlocks (*convolver, input, randomBlocks), expected, 1), 1.0e-4);
    }
}

TEST (TwoStageFFTConvolver, ImpulseComesOutAsTheResponseWithoutLatency)
{
    const auto ir = decayingNoise (10000, 21);
    std::vector<Sample> input (12000, 0.0f);
    // A single 1 makes the output the response itself, followed by silence.
    input[0] = 1.0f;

    for (const auto blockSize : { std::size_t (1), std::size_t (64), randomBlocks })
    {
        SCOPED_TRACE ("host block " + std::to_string (blockSize));
        auto convolver = twoStage<WorkerThreadConvolver> (ir);
        const auto output = runInBlocks (*convolver, input, blockSize);

        // In the run with blocks of 1, this sample must come out of the very first call, which
        // rules out hidden buffering.
        EXPECT_NEAR (output[0], ir[0], 1.0e-6f);

        for (std::size_t i = 0; i < ir.size(); ++i)
            ASSERT_NEAR (output[i], ir[i], 1.0e-5f) << "at " << i;

        // The 2000 samples after the response show that nothing wraps round from the FFT blocks.
        for (std::size_t i = ir.size(); i < output.size(); ++i)
            ASSERT_NEAR (output[i], 0.0f, 1.0e-5f) << "at " << i;
    }
}

TEST (TwoStageFFTConvolver, SilentResponsesGiveSilence)
{
    const auto input = decayingNoise (20000, 31);
    const std::vector<Sample> zeros (30000, 0.0f);

    // Length 0 comes with a null pointer and must still be accepted. 3000 ends before the stage's
    // start at 4096, and 30000 runs well past it.
    for (const auto irLen : { std::size_t (0), std::size_t (1), std::size_t (3000), std::size_t (30000) })
    {
        SCOPED_TRACE ("IR length " + std::to_string (irLen));
        fftconvolver::TwoStageFFTConvolver convolver;
        ASSERT_TRUE (convolver.init (Partitioning::of (512, { 2048 }), irLen == 0 ? nullptr : zeros.data(), irLen));

        for (const auto sample : runInBlocks (convolver, input, randomBlocks))
            ASSERT_EQ (sample, 0.0f);
    }
}

TEST (TwoStageFFTConvolver, InPlaceProcessingMatchesSeparateBuffers)
{
    const auto ir = decayingNoise (9000, 41);
    const auto input = decayingNoise (20000, 42);
    const auto separate = runInBlocks (*twoStage<fftconvolver::TwoStageFFTConvolver> (ir), input, randomBlocks);

    auto convolver = twoStage<fftconvolver::TwoStageFFTConvolver> (ir);
    auto buffer = input;
    // Repeats the seed and range of runInBlocks so that the blocks end at the same places.
    // Changing them in one place alone would break the exact comparison below.
    std::mt19937 random (7);
    std::uniform_int_distribution<std::size_t> randomSize (1, 3000);

    for (std::size_t pos = 0; pos < buffer.size();)
    {
        const auto len = std::min (buffer.size() - pos, randomSize (random));
        // Input and output are the same memory, so process must take in its samples before it
        // writes over them.
        convolver->process (buffer.data() + pos, buffer.data() + pos, len);
        pos += len;
    }

    EXPECT_EQ (buffer, separate);
}

TEST (TwoStageFFTConvolver, ReinitialisingOrResettingLeavesNothingBehind)
{
    const auto first = decayingNoise (9000, 51);
    const auto second = decayingNoise (6000, 52);
    const auto input = decayingNoise (15000, 53);

    WorkerThreadConvolver convolver;
    ASSERT_TRUE (convolver.init (Partitioning::of (512, { 1024 }), first.data(), first.size()));
    // The output is thrown away; the run just fills the convolver with history and jobs from the
    // first response.
    runInBlocks (convolver, input, 300);

    ASSERT_TRUE (convolver.init (Partitioning::of (64, { 512 }), second.data(), second.size()));
    // The reference knows only the second response and starts from silence, so anything left from
    // the first run counts as error.
    EXPECT_LT (relativeError (runInBlocks (convolver, input, 300), directConvolution (input, second, 1), 1), 1.0e-4);

    // The input that follows is not silent, so exact zeros mean that reset drops the response as
    // well as the history.
    convolver.reset();

    for (const auto sample : runInBlocks (convolver, input, 300))
        ASSERT_EQ (sample, 0.0f);
}

TEST (TwoStageFFTConvolver, RejectsInvalidArguments)
{
    const std::vector<Sample> ir (100, 0.5f);
    fftconvolver::TwoStageFFTConvolver twoStageConvolver;
    fftconvolver::FFTConvolver convolver;

    EXPECT_FALSE (twoStageConvolver.init (Partitioning::of (0, { 2048 }), ir.data(), ir.size()));
    EXPECT_FALSE (twoStageConvolver.init (Partitioning::of (512, { 0 }), ir.data(), ir.size()));
    EXPECT_FALSE (twoStageConvolver.init (Partitioning::of (512, { 2048 }), nullptr, ir.size()));
    // A zero size is refused in a later stage too, unlike a merely unsuitable size, which is left
    // out.
    EXPECT_FALSE (twoStageConvolver.init (Partitioning::of (64, { 512, 0 }), ir.data(), ir.size()));
    EXPECT_FALSE (convolver.init (0, ir.data(), ir.size()));
    EXPECT_FALSE (convolver.init (512, nullptr, ir.size()));

    // a failed init leaves a convolver that outputs silence
    std::vector<Sample> output (1000, 1.0f);
    // Processes 100 samples, so just those are checked below. The buffer starts at 1, which shows
    // that silence was really written and the output not simply left alone.
    twoStageConvolver.process (ir.data(), output.data(), ir.size());
    EXPECT_TRUE (std::all_of (output.begin(), output.begin() + 100, [] (Sample s) { return s == 0.0f; }));
}

TEST (TwoStageFFTConvolver, ProcessDoesNotAllocate)
{
    // With the synchronous hooks the background job runs on this thread too.
    const auto ir = decayingNoise (30000, 61);
    const auto input = decayingNoise (20000, 62);
    std::vector<Sample> output (input.size());

    for (const auto blockSize : { std::size_t (1), std::size_t (100), std::size_t (5000) })
    {
        fftconvolver::TwoStageFFTConvolver convolver;
        ASSERT_TRUE (convolver.init (testPartitioning, ir.data(), ir.size()));

        // Counting starts after init, which may allocate, and covers the process calls alone.
        const ScopedAllocationCounter counter;

        for (std::size_t pos = 0; pos < input.size(); pos += blockSize)
            convolver.process (input.data() + pos, output.data() + pos, std::min (blockSize, input.size() - pos));

        EXPECT_EQ (counter.getCount(), 0u) << "host block " << blockSize;
    }
}

TEST (AudioFFT, TransformsAreUnscaledAndWorkOnUnalignedArrays)
{
    constexpr std::size_t size = 64, bins = size / 2 + 1;
    fftconvolver::AudioFFT fft;
    ASSERT_TRUE (fft.init (size));
    // 48 is not a power of two and must be refused.
    EXPECT_FALSE (fftconvolver::AudioFFT().init (48));

    // offset 1 pushes every array off the SIMD alignment
    for (const auto offset : { std::size_t (0), std::size_t (1) })
    {
        SCOPED_TRACE ("offset " + std::to_string (offset));
        // One spare element each, so that the arrays still fit when shifted by 1.
        std::vector<float> data (size + 1), re (bins + 1), im (bins + 1), back (size + 1);

        // Three cycles of a cosine over the block plus a constant 0.25. Unscaled, that puts 0.25 *
        // 64 = 16 in bin 0, half of 64 = 32 in bin 3 and nothing in bin 5.
        for (std::size_t i = 0; i < size; ++i)
            data[offset + i] = std::cos (2.0f * 3.14159265f * 3.0f * static_cast<float> (i) / size) + 0.25f;

        fft.fft (data.data() + offset, re.data() + offset, im.data() + offset);

        EXPECT_NEAR (re[offset + 0], 0.25f * size, 1.0e-4f);
        EXPECT_NEAR (re[offset + 3], 0.5f * size, 1.0e-4f);
        EXPECT_NEAR (im[offset + 3], 0.0f, 1.0e-4f);
        EXPECT_NEAR (re[offset + 5], 0.0f, 1.0e-4f);

        // Copies taken to show that the inverse transform leaves its input arrays unchanged.
        const auto spectrumRe = re, spectrumIm = im;
        fft.ifft (back.data() + offset, re.data() + offset, im.data() + offset);
        EXPECT_EQ (re, spectrumRe);
        EXPECT_EQ (im, spectrumIm);

        // Neither direction divides by the size, so a round trip returns 64 times the signal.
        for (std::size_t i = 0; i < size; ++i)
            ASSERT_NEAR (back[offset + i], size * data[offset + i], 1.0e-3f);
    }
}
} // namespace convolution_tests
