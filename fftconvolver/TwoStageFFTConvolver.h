#pragma once

#include "FFTConvolver.h"

#include <cstddef>

namespace fftconvolver
{

/** Convolution without latency for long impulse responses, in three segments.

    With head size H and tail size T (powers of two, H <= T):
      - ir[0, T) runs in a convolver of H-sample partitions, without latency;
      - ir[T, 2T) runs in a second convolver of H-sample partitions, fed one whole
        H-block at a time as it completes; its output is T samples late, which is
        exactly the segment's offset, so it is played back one T-block later;
      - ir[2T, end) runs in a convolver of T-sample partitions, once per T samples,
        outside process(): at each T boundary process() waits for the previous
        background job, takes its output (again exactly as late as the segment's
        offset of 2T), hands over the T-block just completed and starts the next job.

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

    /** Sizes are rounded up to powers of two, and the tail size up to the head size.
        An empty impulse response gives silence. Returns false, leaving the convolver
        reset, if a size is 0, ir is null while irLen is not, or allocation fails. */
    bool init (std::size_t headBlockSize, std::size_t tailBlockSize, const Sample* ir, std::size_t irLen);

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
    bool hasPrecalc = false;
    bool hasTail = false;
    bool backgroundInFlight = false;

    FFTConvolver headConvolver;
    FFTConvolver tailPrecalcConvolver;
    FFTConvolver tailConvolver;

    AlignedBuffer tailInput;          // the T-block being gathered
    AlignedBuffer tailPrecalcOutput;  // precalc results, read one T-block after they are written
    AlignedBuffer tailOutput;         // far-tail output played in this T-block
    AlignedBuffer backgroundInput;    // owned by the background job while it runs
    AlignedBuffer backgroundOutput;   // likewise
};

} // namespace fftconvolver
