#pragma once

#include "AudioFFT.h"
#include "SplitComplex.h"

#include <cstddef>
#include <memory>

namespace fftconvolver
{

using Sample = float;

/** The smallest power of two at or above n (1 for 0). */
inline std::size_t nextPowerOfTwo (std::size_t n)
{
    std::size_t p = 1;

    while (p < n)
        p <<= 1;

    return p;
}

/** Uniformly partitioned FFT convolution without latency.

    The impulse response is cut into partitions of blockSize samples. Input is gathered
    into blocks of that size; every call transforms the block gathered so far (the rest
    of it still zero) and multiplies it with the first partition, so each output sample
    is ready in the call that received its input sample. The products of the later
    partitions with completed blocks are summed once per block, in the frequency domain.

    Each call costs one forward and one inverse FFT of 2 * blockSize, whatever its
    length, plus the sum above once per block: calls of whole blocks are the cheapest.

    Only init() allocates. process() may run in place (input == output). */
class FFTConvolver
{
public:
    FFTConvolver() = default;
    ~FFTConvolver();

    FFTConvolver (const FFTConvolver&) = delete;
    FFTConvolver& operator= (const FFTConvolver&) = delete;

    /** blockSize is rounded up to a power of two. An empty impulse response gives
        silence. Returns false, leaving the convolver reset, if blockSize is 0, ir is null
        while irLen is not, or allocation fails. */
    bool init (std::size_t blockSize, const Sample* ir, std::size_t irLen);

    /** Any len, including 0, varying from call to call. */
    void process (const Sample* input, Sample* output, std::size_t len);

    /** Frees everything; process() then outputs silence until the next init(). */
    void reset();

    /** Moves a convolver that has heard nothing but silence on by len samples of silence,
        as process() would, without computing anything: afterwards it gives exactly what
        it would have given had it processed them. */
    void skipSilence (std::size_t len);

    std::size_t getBlockSize() const { return blockSize; }

    /** A whole block's work at a block boundary, cut into steps that run one after another
        and may each run on a different thread (never two at once, and with the memory
        handed over between them): the forward transform, the later partitions' products
        a few partitions at a time, then the first partition's product, the inverse
        transform and the output. The steps in order give exactly what process() gives for
        that block; a caller can spread them over time so that no single call does the
        whole block's work. Only at a block boundary (input is the whole block). */
    std::size_t getNumBlockSteps() const;
    void processBlockStep (std::size_t step, const Sample* input, Sample* output);

    /** Later partitions whose products one step sums: about the work of a transform. */
    static constexpr std::size_t partitionsPerStep = 4;

    /** Heap memory held by the convolver, in bytes, the response's spectra included
        (which it may share with other convolvers: getSpectraBytes()). */
    std::size_t getMemoryBytes() const;
    std::size_t getSpectraBytes() const;

private:
    void sumOlderPartitions();
    void sumOlderPartitions (std::size_t first, std::size_t end);
    std::size_t numOlderPartitionSteps() const;
    void convolveCurrentBlock (Sample* output, std::size_t count);

    std::size_t blockSize = 0;
    std::size_t numPartitions = 0;
    std::size_t currentSpectrum = 0; // slot in inputSpectra of the block being gathered
    std::size_t inputFill = 0;
    bool olderPartitionsSummed = false;

    AudioFFT fft;
    std::shared_ptr<const SplitComplexArray> irSpectra; // partition k, scaled by 1 / fftSize; shared (SharedSpectra)
    SplitComplexArray inputSpectra;   // ring of the latest numPartitions input blocks
    SplitComplexArray olderSum;       // older blocks times later partitions, for this block
    SplitComplexArray convolved;      // olderSum plus the current block's product
    AlignedBuffer inputBlock;         // the block being gathered, then blockSize zeros
    AlignedBuffer convolvedTime;      // 2 * blockSize samples of the current block's result
    AlignedBuffer overlap;            // second half of the previous block's result
};

} // namespace fftconvolver
