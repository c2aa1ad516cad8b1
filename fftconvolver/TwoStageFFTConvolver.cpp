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

bool TwoStageFFTConvolver::init (std::size_t newHeadBlockSize, std::size_t newTailBlockSize,
                                 const Sample* ir, std::size_t irLen)
{
    reset();

    if (newHeadBlockSize == 0 || newTailBlockSize == 0 || (ir == nullptr && irLen > 0))
        return false;

    headBlockSize = nextPowerOfTwo (newHeadBlockSize);
    tailBlockSize = std::max (headBlockSize, nextPowerOfTwo (newTailBlockSize));

    const auto headLen = std::min (irLen, tailBlockSize);
    const auto precalcLen = irLen > tailBlockSize ? std::min (irLen, 2 * tailBlockSize) - tailBlockSize : 0;
    const auto tailLen = irLen > 2 * tailBlockSize ? irLen - 2 * tailBlockSize : 0;
    hasPrecalc = precalcLen > 0;
    hasTail = tailLen > 0;

    bool ok = headConvolver.init (headBlockSize, ir, headLen)
              && tailInput.allocate (tailBlockSize);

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
    tailPrecalcConvolver.reset();
    tailConvolver.reset();
    tailInput.release();
    tailPrecalcOutput.release();
    tailOutput.release();
    backgroundInput.release();
    backgroundOutput.release();
    headBlockSize = tailBlockSize = tailInputFill = 0;
    hasPrecalc = hasTail = false;
}

std::size_t TwoStageFFTConvolver::getMemoryBytes() const
{
    return headConvolver.getMemoryBytes() + tailPrecalcConvolver.getMemoryBytes() + tailConvolver.getMemoryBytes()
           + (tailInput.size() + tailPrecalcOutput.size() + tailOutput.size() + backgroundInput.size()
              + backgroundOutput.size())
                 * sizeof (Sample);
}

void TwoStageFFTConvolver::skipSilence (std::size_t len)
{
    if (headBlockSize == 0 || len == 0)
        return;

    // The stages are fed at their own boundaries: the head every sample, the precalc
    // stage one whole head block at a time, the far tail one whole tail block at a time.
    const auto end = tailInputFill + len;
    headConvolver.skipSilence (len);

    if (hasPrecalc)
        tailPrecalcConvolver.skipSilence ((end / headBlockSize - tailInputFill / headBlockSize) * headBlockSize);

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

        // Both of these were written one T-block ago and are overwritten only after
        // being read here.
        if (hasPrecalc)
            addTo (output + done, tailPrecalcOutput.get() + pos, count);

        if (hasTail)
            addTo (output + done, tailOutput.get() + pos, count);

        tailInputFill += count;
        done += count;

        if (hasPrecalc && (tailInputFill & (headBlockSize - 1)) == 0)
        {
            const auto start = tailInputFill - headBlockSize;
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
