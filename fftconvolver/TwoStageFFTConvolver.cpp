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

TwoStageFFTConvolver::TwoStageFFTConvolver() = default;

TwoStageFFTConvolver::~TwoStageFFTConvolver()
{
    reset();
}

bool TwoStageFFTConvolver::init (std::size_t newFirstBlockSize, std::size_t newHeadBlockSize,
                                 std::size_t newTailBlockSize, const Sample* ir, std::size_t irLen)
{
    reset();

    if (newFirstBlockSize == 0 || newHeadBlockSize == 0 || newTailBlockSize == 0 || (ir == nullptr && irLen > 0))
        return false;

    headBlockSize = nextPowerOfTwo (newHeadBlockSize);
    tailBlockSize = std::max (headBlockSize, nextPowerOfTwo (newTailBlockSize));
    const auto firstBlockSize = std::min (headBlockSize, nextPowerOfTwo (newFirstBlockSize));

    // the first convolver has no latency, so it covers what no later segment can reach
    const auto firstEnd = firstBlockSize < headBlockSize ? headBlockSize : tailBlockSize;
    const auto headLen = std::min (irLen, firstEnd);
    const auto headRestLen = irLen > firstEnd ? std::min (irLen, tailBlockSize) - firstEnd : 0;
    const auto precalcLen = irLen > tailBlockSize ? std::min (irLen, 2 * tailBlockSize) - tailBlockSize : 0;
    const auto tailLen = irLen > 2 * tailBlockSize ? irLen - 2 * tailBlockSize : 0;
    hasHeadRest = headRestLen > 0;
    hasPrecalc = precalcLen > 0;
    hasTail = tailLen > 0;

    bool ok = headConvolver.init (firstBlockSize, ir, headLen)
              && tailInput.allocate (tailBlockSize);

    if (ok && hasHeadRest)
        ok = headRestConvolver.init (headBlockSize, ir + firstEnd, headRestLen)
             && headRestOutput.allocate (headBlockSize);

    if (ok && hasPrecalc)
        ok = tailPrecalcConvolver.init (headBlockSize, ir + tailBlockSize, precalcLen)
             && tailPrecalcOutput.allocate (tailBlockSize);

    if (ok && hasTail)
        ok = tailConvolver.init (tailBlockSize, ir + 2 * tailBlockSize, tailLen)
             && tailOutput.allocate (tailBlockSize)
             && backgroundInput.allocate (tailBlockSize)
             && backgroundOutput.allocate (tailBlockSize);

    if (! ok)
    {
        reset();
        return false;
    }

    return true;
}

void TwoStageFFTConvolver::reset()
{
    if (backgroundInFlight)
    {
        waitForBackgroundProcessing();
        backgroundInFlight = false;
    }

    headConvolver.reset();
    headRestConvolver.reset();
    tailPrecalcConvolver.reset();
    tailConvolver.reset();
    tailInput.release();
    headRestOutput.release();
    tailPrecalcOutput.release();
    tailOutput.release();
    backgroundInput.release();
    backgroundOutput.release();
    headBlockSize = tailBlockSize = tailInputFill = 0;
    hasHeadRest = hasPrecalc = hasTail = false;
}

std::size_t TwoStageFFTConvolver::getMemoryBytes() const
{
    return headConvolver.getMemoryBytes() + headRestConvolver.getMemoryBytes() + tailPrecalcConvolver.getMemoryBytes()
           + tailConvolver.getMemoryBytes()
           + (tailInput.size() + headRestOutput.size() + tailPrecalcOutput.size() + tailOutput.size() + backgroundInput.size()
              + backgroundOutput.size())
                 * sizeof (Sample);
}

void TwoStageFFTConvolver::skipSilence (std::size_t len)
{
    if (headBlockSize == 0 || len == 0)
        return;

    // The stages are fed at their own boundaries: the head every sample, the rest of the
    // head and the precalc stage one whole head block at a time, the far tail one whole
    // tail block at a time.
    const auto end = tailInputFill + len;
    const auto wholeHeadBlocks = (end / headBlockSize - tailInputFill / headBlockSize) * headBlockSize;
    headConvolver.skipSilence (len);

    if (hasHeadRest)
        headRestConvolver.skipSilence (wholeHeadBlocks);

    if (hasPrecalc)
        tailPrecalcConvolver.skipSilence (wholeHeadBlocks);

    if (hasTail)
    {
        if (backgroundInFlight)
            waitForBackgroundProcessing();

        // the jobs these boundaries would have started have all finished, on silence
        backgroundInFlight = false;
        tailConvolver.skipSilence ((end / tailBlockSize) * tailBlockSize);
    }

    tailInputFill = end % tailBlockSize;
}

void TwoStageFFTConvolver::startBackgroundProcessing()
{
    doBackgroundProcessing();
}

void TwoStageFFTConvolver::waitForBackgroundProcessing()
{
}

void TwoStageFFTConvolver::doBackgroundProcessing()
{
    tailConvolver.process (backgroundInput.get(), backgroundOutput.get(), tailBlockSize);
}

void TwoStageFFTConvolver::process (const Sample* input, Sample* output, std::size_t len)
{
    if (headBlockSize == 0)
    {
        if (len > 0)
            std::fill_n (output, len, 0.0f);

        return;
    }

    std::size_t done = 0;

    // Chunks never cross an H boundary, so each boundary's work happens at its sample.
    while (done < len)
    {
        const auto pos = tailInputFill;
        const auto count = std::min (len - done, headBlockSize - (pos & (headBlockSize - 1)));

        // Keep the input before the head writes over it when running in place.
        std::copy_n (input + done, count, tailInput.get() + pos);
        headConvolver.process (input + done, output + done, count);

        // Written one H-block ago, and overwritten only after being read here.
        if (hasHeadRest)
            addTo (output + done, headRestOutput.get() + (pos & (headBlockSize - 1)), count);

        // Both of these were written one T-block ago and are overwritten only after
        // being read here.
        if (hasPrecalc)
            addTo (output + done, tailPrecalcOutput.get() + pos, count);

        if (hasTail)
            addTo (output + done, tailOutput.get() + pos, count);

        tailInputFill += count;
        done += count;

        if ((tailInputFill & (headBlockSize - 1)) == 0)
        {
            const auto start = tailInputFill - headBlockSize;

            if (hasHeadRest)
                headRestConvolver.process (tailInput.get() + start, headRestOutput.get(), headBlockSize);

            if (hasPrecalc)
                tailPrecalcConvolver.process (tailInput.get() + start, tailPrecalcOutput.get() + start, headBlockSize);
        }

        if (tailInputFill == tailBlockSize)
        {
            tailInputFill = 0;

            if (hasTail)
            {
                if (backgroundInFlight)
                    waitForBackgroundProcessing();

                tailOutput.swap (backgroundOutput);
                std::copy_n (tailInput.get(), tailBlockSize, backgroundInput.get());
                backgroundInFlight = true;
                startBackgroundProcessing();
            }
        }
    }
}

} // namespace fftconvolver
