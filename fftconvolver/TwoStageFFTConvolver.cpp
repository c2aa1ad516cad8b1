/*
 * Convolves a stream with a long impulse response by adding the outputs of block convolvers to
 * that of a head that answers at once. process() stores the input in history, runs the head into
 * the output and adds what each stage has in playing. When a stage's block fills up, finishBlock()
 * swaps in the finished job's output and hands over the newest block. streamFill ties these
 * together: masked with a power-of-two block size, it gives the position in that stage's block.
 */
#include "TwoStageFFTConvolver.h"

#include <algorithm>

namespace fftconvolver
{

namespace
{
    void addTo (Sample* __restrict out, const Sample* __restrict in, std::size_t len)
    {
        for (std::size_t i = 0; i < len; ++i)
            out[i] += in[i];
    }
} // namespace

TwoStageFFTConvolver::Partitioning TwoStageFFTConvolver::Partitioning::of (std::size_t head, std::initializer_list<std::size_t> sizes)
{
    Partitioning p;
    p.headBlockSize = head;

    for (auto size : sizes)
        if (p.numStages < maximumStages)
            p.stageBlockSizes[p.numStages++] = size;

    return p;
}

TwoStageFFTConvolver::TwoStageFFTConvolver() = default;

TwoStageFFTConvolver::~TwoStageFFTConvolver()
{
    // Overrides in a derived class are out of reach by now, so reset() calls this class's own
    // empty wait; jobs on other threads must have ended before.
    reset();
}

bool TwoStageFFTConvolver::init (const Partitioning& partitioning, const Sample* ir, std::size_t irLen)
{
    reset();

    if (partitioning.headBlockSize == 0 || (ir == nullptr && irLen > 0))
        return false;

    for (std::size_t s = 0; s < partitioning.numStages; ++s)
        if (partitioning.stageBlockSizes[s] == 0)
            return false;

    const auto headBlockSize = nextPowerOfTwo (partitioning.headBlockSize);

    // the stages the response reaches, each larger than the one before
    std::array<std::size_t, maximumStages> sizes {};
    std::size_t count = 0;

    for (std::size_t s = 0; s < partitioning.numStages; ++s)
    {
        const auto size = nextPowerOfTwo (partitioning.stageBlockSizes[s]);

        // A stage starts 2 * size into the response and needs something left there. With irLen
        // 5000, a head of 64 and sizes 256, 256 and 4096, only the first 256 stays: the second is
        // no larger, and 8192 is past the end. The head then covers 512 samples, the stage the
        // other 4488.
        if (size < headBlockSize || (count > 0 && size <= sizes[count - 1]) || 2 * size >= irLen)
            continue;

        sizes[count++] = size;
    }

    const auto headEnd = count > 0 ? std::min (irLen, 2 * sizes[0]) : irLen;
    bool ok = headConvolver.init (headBlockSize, ir, headEnd);

    smallestBlock = count > 0 ? sizes[0] : headBlockSize;
    // Each smaller block divides the largest, so all stages are at a boundary when streamFill
    // reaches period. Zero marks a convolver without a successful init().
    period = count > 0 ? sizes[count - 1] : headBlockSize;
    ok = ok && history.allocate (period);

    for (std::size_t s = 0; ok && s < count; ++s)
    {
        auto& stage = stages[s];
        const auto start = 2 * sizes[s];
        const auto end = s + 1 < count ? std::min (irLen, 2 * sizes[s + 1]) : irLen;
        stage.blockSize = sizes[s];
        ok = stage.convolver.init (sizes[s], ir + start, end - start)
             && stage.playing.allocate (sizes[s])
             && stage.jobInput.allocate (sizes[s])
             && stage.jobOutput.allocate (sizes[s]);
    }

    // Set before the check, so that reset() also frees the stages of an init() that failed
    // halfway.
    numStages = count;

    if (! ok)
    {
        reset();
        return false;
    }

    return true;
}

void TwoStageFFTConvolver::reset()
{
    for (std::size_t s = 0; s < numStages; ++s)
    {
        auto& stage = stages[s];

        // A running job still reads jobInput and writes jobOutput, so it has to end before they
        // are released.
        if (stage.inFlight)
        {
            waitForBackgroundProcessing (s);
            stage.inFlight = false;
        }

        stage.convolver.reset();
        stage.playing.release();
        stage.jobInput.release();
        stage.jobOutput.release();
        stage.blockSize = 0;
    }

    headConvolver.reset();
    history.release();
    numStages = 0;
    period = smallestBlock = streamFill = 0;
}

std::size_t TwoStageFFTConvolver::getMemoryBytes() const
{
    auto bytes = headConvolver.getMemoryBytes() + history.size() * sizeof (Sample);

    for (std::size_t s = 0; s < numStages; ++s)
        bytes += stages[s].convolver.getMemoryBytes()
                 + (stages[s].playing.size() + stages[s].jobInput.size() + stages[s].jobOutput.size()) * sizeof (Sample);

    return bytes;
}

void TwoStageFFTConvolver::skipSilence (std::size_t len)
{
    if (period == 0 || len == 0)
        return;

    // Every stage is fed whole blocks at its own boundaries; the head every sample.
    const auto end = streamFill + len;
    headConvolver.skipSilence (len);

    for (std::size_t s = 0; s < numStages; ++s)
    {
        auto& stage = stages[s];

        if (stage.inFlight)
        {
            // the job these boundaries would have waited for has finished, on silence
            waitForBackgroundProcessing (s);
            stage.inFlight = false;
        }

        // Counts the boundaries passed, in whole blocks: with a block of 256, streamFill 200 and
        // len 400, 600 / 256 - 200 / 256 is 2, so 512 samples are skipped.
        stage.convolver.skipSilence ((end / stage.blockSize - streamFill / stage.blockSize) * stage.blockSize);
    }

    streamFill = end % period;
}

void TwoStageFFTConvolver::startBackgroundProcessing (std::size_t stage)
{
    doBackgroundProcessing (stage);
}

void TwoStageFFTConvolver::waitForBackgroundProcessing (std::size_t)
{
}

void TwoStageFFTConvolver::backgroundProcessingIsDueIn (std::size_t, std::size_t, std::size_t)
{
}

void TwoStageFFTConvolver::doBackgroundProcessing (std::size_t s)
{
    for (std::size_t step = 0, steps = getNumBackgroundSteps (s); step < steps; ++step)
        doBackgroundStep (s, step);
}

std::size_t TwoStageFFTConvolver::getNumBackgroundSteps (std::size_t s) const
{
    return stages[s].convolver.getNumBlockSteps();
}

void TwoStageFFTConvolver::doBackgroundStep (std::size_t s, std::size_t step)
{
    auto& stage = stages[s];
    // A job uses its convolver and these two buffers but not playing, which process() may be
    // reading meanwhile.
    stage.convolver.processBlockStep (step, stage.jobInput.get(), stage.jobOutput.get());
}

void TwoStageFFTConvolver::finishBlock (Stage& stage, std::size_t stageIndex)
{
    if (stage.inFlight)
        waitForBackgroundProcessing (stageIndex);

    // The job of the block before wrote what this block plays; the one just completed
    // goes to a new job.
    stage.playing.swap (stage.jobOutput);
    // process() wraps streamFill only after this, so the block lies in one piece before it: with
    // 256-sample blocks and a period of 1024, the last boundary copies 768 to 1023.
    std::copy_n (history.get() + streamFill - stage.blockSize, stage.blockSize, stage.jobInput.get());
    stage.inFlight = true;
    startBackgroundProcessing (stageIndex);
}

void TwoStageFFTConvolver::process (const Sample* input, Sample* output, std::size_t len)
{
    if (period == 0)
    {
        if (len > 0)
            std::fill_n (output, len, 0.0f);

        return;
    }

    std::size_t done = 0;

    // Chunks never cross the smallest stage's boundary, so each boundary's work happens
    // at its sample.
    while (done < len)
    {
        const auto pos = streamFill;
        // With a smallest block of 256, streamFill 200 and len 400, the chunks are 56, 256 and 88.
        const auto count = std::min (len - done, smallestBlock - (pos & (smallestBlock - 1)));

        // Keep the input before the head writes over it when running in place.
        std::copy_n (input + done, count, history.get() + pos);
        headConvolver.process (input + done, output + done, count);

        for (std::size_t s = 0; s < numStages; ++s)
            addTo (output + done, stages[s].playing.get() + (pos & (stages[s].blockSize - 1)), count);

        streamFill += count;
        done += count;

        for (std::size_t s = 0; s < numStages; ++s)
            if ((streamFill & (stages[s].blockSize - 1)) == 0)
                finishBlock (stages[s], s);

        if (streamFill == period)
            streamFill = 0;
    }

    // On a boundary the mask gives 0 and a whole block is left; 256 samples into a block of 1024,
    // the job is due in 768.
    for (std::size_t s = 0; s < numStages; ++s)
        if (stages[s].inFlight)
            backgroundProcessingIsDueIn (s, stages[s].blockSize - (streamFill & (stages[s].blockSize - 1)), len);
}

} // namespace fftconvolver
