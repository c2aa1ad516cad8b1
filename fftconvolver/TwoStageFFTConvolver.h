#pragma once

#include "FFTConvolver.h"

#include <cstddef>

namespace fftconvolver
{

/** Convolution without latency for long impulse responses, in up to four segments.

    With first size F, head size H and tail size T (powers of two, F <= H <= T):
      - ir[0, H) runs in a convolver of F-sample partitions, without latency;
      - ir[H, T) runs in a convolver of H-sample partitions, fed one whole H-block at a
        time as it completes; its output is H samples late, exactly the segment's
        offset, so it is played back during the next H-block;
      - ir[T, 2T) runs in a second convolver of H-sample partitions, fed one whole
        H-block at a time as it completes; its output is T samples late, which is
        exactly the segment's offset, so it is played back one T-block later;
      - ir[2T, end) runs in a convolver of T-sample partitions, once per T samples,
        outside process(): at each T boundary process() waits for the previous
        background job, takes its output (again exactly as late as the segment's
        offset of 2T), hands over the T-block just completed and starts the next job.

    With F == H the first two segments are one: ir[0, T) in F-sample partitions. A
    small F keeps calls shorter than H cheap: every call transforms the partial block
    gathered so far, and a transform of 2F costs far less than one of 2H.

    The background work goes through two hooks. By default startBackgroundProcessing()
    runs doBackgroundProcessing() on the spot and waitForBackgroundProcessing() does
    nothing, so the class works alone. To move that work to a worker thread, override
    them: start must make the worker run doBackgroundProcessing() once, and wait must
    not return before that run has finished. process() calls wait only after a start,
    and calls start right after wait, so at most one job is ever in flight.

    Only init() allocates; process() may run in place. init(), reset() and the
    destructor of a derived class must not overlap a background job: reset() waits for
    it through the hook, but a derived class must stop its worker before its own
    members go away. */
class TwoStageFFTConvolver
{
public:
    TwoStageFFTConvolver();
    virtual ~TwoStageFFTConvolver();

    TwoStageFFTConvolver (const TwoStageFFTConvolver&) = delete;
    TwoStageFFTConvolver& operator= (const TwoStageFFTConvolver&) = delete;

    /** Sizes are rounded up to powers of two, the tail size up to the head size, and the
        first size down to the head size. An empty impulse response gives silence.
        Returns false, leaving the convolver reset, if a size is 0, ir is null while
        irLen is not, or allocation fails. */
    bool init (std::size_t firstBlockSize, std::size_t headBlockSize, std::size_t tailBlockSize,
               const Sample* ir, std::size_t irLen);

    /** The same with the first size equal to the head size. */
    bool init (std::size_t headSize, std::size_t tailSize, const Sample* ir, std::size_t irLen)
    {
        return init (headSize, headSize, tailSize, ir, irLen);
    }

    /** Any len, including 0, varying from call to call. */
    void process (const Sample* input, Sample* output, std::size_t len);

    /** Waits for a background job in flight, then frees everything; process() outputs
        silence until the next init(). */
    void reset();

    /** Moves a convolver that has heard nothing but silence since init() on by len
        samples of silence, at no cost; no background job is started for them. Used to
        line a new convolver up with a stream that is already running. */
    void skipSilence (std::size_t len);

    /** Heap memory held by the convolver, in bytes. */
    std::size_t getMemoryBytes() const;

protected:
    virtual void startBackgroundProcessing();
    virtual void waitForBackgroundProcessing();

    /** Convolves the T-block handed over at the last boundary with the far tail. */
    void doBackgroundProcessing();

private:
    std::size_t headBlockSize = 0;
    std::size_t tailBlockSize = 0;
    std::size_t tailInputFill = 0;
    bool hasHeadRest = false;
    bool hasPrecalc = false;
    bool hasTail = false;
    bool backgroundInFlight = false;

    FFTConvolver headConvolver;       // ir[0, H) in F-partitions, or ir[0, T) when F == H
    FFTConvolver headRestConvolver;   // ir[H, T) when F < H
    FFTConvolver tailPrecalcConvolver;
    FFTConvolver tailConvolver;

    AlignedBuffer tailInput;          // the T-block being gathered
    AlignedBuffer headRestOutput;     // ir[H, T) results, read one H-block after they are written
    AlignedBuffer tailPrecalcOutput;  // precalc results, read one T-block after they are written
    AlignedBuffer tailOutput;         // far-tail output played in this T-block
    AlignedBuffer backgroundInput;    // owned by the background job while it runs
    AlignedBuffer backgroundOutput;   // likewise
};

} // namespace fftconvolver
