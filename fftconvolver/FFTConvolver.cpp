#include "FFTConvolver.h"
#include "SharedSpectra.h"

#include <algorithm>
#include <cassert>

namespace fftconvolver
{

FFTConvolver::~FFTConvolver() = default;

bool FFTConvolver::init (std::size_t newBlockSize, const Sample* ir, std::size_t irLen)
{
    reset();

    if (newBlockSize == 0 || (ir == nullptr && irLen > 0))
        return false;

    blockSize = nextPowerOfTwo (newBlockSize);

    if (irLen == 0)
        return true;

    const auto fftSize = 2 * blockSize;
    const auto bins = AudioFFT::complexSizeFor (fftSize);
    numPartitions = (irLen + blockSize - 1) / blockSize;

    const bool allocated = fft.init (fftSize)
                           && inputSpectra.allocate (numPartitions, bins)
                           && olderSum.allocate (1, bins)
                           && convolved.allocate (1, bins)
                           && inputBlock.allocate (fftSize)
                           && convolvedTime.allocate (fftSize)
                           && overlap.allocate (blockSize);

    if (! allocated)
    {
        reset();
        return false;
    }

    irSpectra = SharedSpectra::obtain (ir, irLen, blockSize, [&] (SplitComplexArray& spectra)
    {
        if (! spectra.allocate (numPartitions, bins))
            return false;

        const auto scale = 1.0f / static_cast<float> (fftSize);
        const auto padded = spectra.paddedBins();

        for (std::size_t k = 0; k < numPartitions; ++k)
        {
            const auto start = k * blockSize;
            const auto count = std::min (blockSize, irLen - start);

            inputBlock.clear();
            std::copy_n (ir + start, count, inputBlock.get());
            fft.fft (inputBlock.get(), spectra.re (k), spectra.im (k));

            for (std::size_t i = 0; i < padded; ++i)
            {
                spectra.re (k)[i] *= scale;
                spectra.im (k)[i] *= scale;
            }
        }

        return true;
    });

    if (irSpectra == nullptr)
    {
        reset();
        return false;
    }

    inputBlock.clear();
    return true;
}

void FFTConvolver::reset()
{
    fft.reset();
    irSpectra.reset();
    inputSpectra.release();
    olderSum.release();
    convolved.release();
    inputBlock.release();
    convolvedTime.release();
    overlap.release();
    blockSize = 0;
    numPartitions = 0;
    currentSpectrum = 0;
    inputFill = 0;
    olderPartitionsSummed = false;
}

std::size_t FFTConvolver::getMemoryBytes() const
{
    return getSpectraBytes() + inputSpectra.bytes() + olderSum.bytes() + convolved.bytes()
           + (inputBlock.size() + convolvedTime.size() + overlap.size()) * sizeof (float)
           + (numPartitions > 0 ? (2 * blockSize + 2 * AudioFFT::complexSizeFor (2 * blockSize)) * sizeof (float) : 0);
}

std::size_t FFTConvolver::getSpectraBytes() const
{
    return irSpectra != nullptr ? irSpectra->bytes() : 0;
}

void FFTConvolver::skipSilence (std::size_t len)
{
    if (numPartitions == 0)
        return;

    // Silence leaves every buffer at zero; only the ring position and the fill move.
    const auto completedBlocks = (inputFill + len) / blockSize;
    currentSpectrum = (currentSpectrum + (numPartitions - 1) * (completedBlocks % numPartitions)) % numPartitions;
    inputFill = (inputFill + len) % blockSize;
    olderPartitionsSummed = false;
}

void FFTConvolver::sumOlderPartitions()
{
    sumOlderPartitions (1, numPartitions);
}

void FFTConvolver::sumOlderPartitions (std::size_t first, std::size_t end)
{
    // Partition k meets the block gathered k blocks ago, which sits k slots after the
    // current one in the ring. A sum in several calls adds in the same order as in one.
    // only the transform's own bins: for short partitions the padding is a fifth of the work
    const auto bins = olderSum.numBins();

    if (first <= 1)
        olderSum.clear();

    for (std::size_t k = std::max<std::size_t> (first, 1); k < end; ++k)
    {
        const auto slot = (currentSpectrum + k) % numPartitions;
        complexMultiplyAdd (olderSum.re (0), olderSum.im (0),
                            inputSpectra.re (slot), inputSpectra.im (slot),
                            irSpectra->re (k), irSpectra->im (k), bins);
    }

    if (end >= numPartitions)
        olderPartitionsSummed = true;
}

std::size_t FFTConvolver::numOlderPartitionSteps() const
{
    // at least one, which clears the sum even when there is nothing to add
    return std::max<std::size_t> (1, (numPartitions - 1 + partitionsPerStep - 1) / partitionsPerStep);
}

std::size_t FFTConvolver::getNumBlockSteps() const
{
    return numPartitions == 0 ? 1 : 2 + numOlderPartitionSteps();
}

void FFTConvolver::processBlockStep (std::size_t step, const Sample* input, Sample* output)
{
    if (numPartitions == 0)
    {
        std::fill_n (output, blockSize, 0.0f);
        return;
    }

    assert (inputFill == 0); // whole blocks only

    if (step == 0)
    {
        std::copy_n (input, blockSize, inputBlock.get());
        fft.fft (inputBlock.get(), inputSpectra.re (currentSpectrum), inputSpectra.im (currentSpectrum));
        return;
    }

    if (step <= numOlderPartitionSteps())
    {
        const auto first = 1 + (step - 1) * partitionsPerStep;
        sumOlderPartitions (first, std::min (numPartitions, first + partitionsPerStep));
        return;
    }

    convolveCurrentBlock (output, blockSize);
}

void FFTConvolver::convolveCurrentBlock (Sample* output, std::size_t count)
{
    // With a single partition olderSum stays zero, and adding it changes no value.
    const auto bins = convolved.numBins();
    complexMultiplyAddInto (convolved.re (0), convolved.im (0), olderSum.re (0), olderSum.im (0),
                            inputSpectra.re (currentSpectrum), inputSpectra.im (currentSpectrum),
                            irSpectra->re (0), irSpectra->im (0), bins);

    fft.ifft (convolvedTime.get(), convolved.re (0), convolved.im (0));

    const auto* result = convolvedTime.get() + inputFill;
    const auto* tail = overlap.get() + inputFill;

    for (std::size_t i = 0; i < count; ++i)
        output[i] = result[i] + tail[i];

    inputFill += count;

    if (inputFill == blockSize)
    {
        // The finished block stays in inputBlock: the next block overwrites it from
        // the front, and a stale sample at or after the fill position can only reach
        // outputs at or after it, which are not read until it has been replaced.
        std::copy_n (convolvedTime.get() + blockSize, blockSize, overlap.get());
        currentSpectrum = (currentSpectrum + numPartitions - 1) % numPartitions;
        olderPartitionsSummed = false;
        inputFill = 0;
    }
}

void FFTConvolver::process (const Sample* input, Sample* output, std::size_t len)
{
    if (numPartitions == 0)
    {
        if (len > 0)
            std::fill_n (output, len, 0.0f);

        return;
    }

    std::size_t done = 0;

    while (done < len)
    {
        const auto count = std::min (len - done, blockSize - inputFill);
        std::copy_n (input + done, count, inputBlock.get() + inputFill);

        fft.fft (inputBlock.get(), inputSpectra.re (currentSpectrum), inputSpectra.im (currentSpectrum));

        if (! olderPartitionsSummed)
            sumOlderPartitions();

        convolveCurrentBlock (output + done, count);
        done += count;
    }
}

} // namespace fftconvolver
