#pragma once

#include "FFTConvolver.h"

#include <array>
#include <cstddef>
#include <initializer_list>

namespace fftconvolver
{

/** Convolution without latency for long impulse responses: a head computed in the
    calling thread and up to eight later stages whose work can be done elsewhere.

    With head size F and stage sizes B1 < B2 < ... < Bn (powers of two, F <= B1):
      - ir[0, 2*B1) runs in a convolver of F-sample partitions, without latency, in
        process() itself;
      - stage s covers ir[2*Bs, 2*Bs+1) (the last stage to the end of the response) in
        Bs-sample partitions. At every Bs boundary of the stream it is handed the Bs-block
        just completed; its output for that block is needed from the next boundary on
        (the segment starts 2*Bs in, one block later than the block's own end), so each
        stage's job has a whole block of the stream to finish in, however the stream is
        cut into calls.

    The stages' jobs go through two hooks. By default startBackgroundProcessing() runs
    doBackgroundProcessing() on the spot and waitForBackgroundProcessing() does nothing,
    so the class works alone. To move the work elsewhere, override them: start must make
    doBackgroundProcessing(stage) run once, and wait must not return before that run has
    finished. process() waits for a stage's job only at that stage's next boundary, and
    starts the next one right after, so each stage has at most one job in flight; jobs of
    different stages may run at the same time. A job is also a sequence of steps
    (doBackgroundStep), each a small part of it, that may run on different threads one
    after another; after every call process() tells a third hook how soon each job in
    flight is due, so that a derived class can do a few of its steps in good time rather
    than all of them at the boundary.

    Only init() allocates; process() may run in place. init(), reset() and the
    destructor of a derived class must not overlap a job: reset() waits for them through
    the hook, but a derived class must stop its workers before its own members go away. */
class TwoStageFFTConvolver
{
public:
    static constexpr std::size_t maximumStages = 8;

    /** How a response is cut: the head's partition size and the later stages' sizes. */
    struct Partitioning
    {
        std::size_t headBlockSize = 64;
        std::array<std::size_t, maximumStages> stageBlockSizes {};
        std::size_t numStages = 0;

        static Partitioning of (std::size_t headBlockSize, std::initializer_list<std::size_t> stageBlockSizes);
    };

    TwoStageFFTConvolver();
    virtual ~TwoStageFFTConvolver();

    TwoStageFFTConvolver (const TwoStageFFTConvolver&) = delete;
    TwoStageFFTConvolver& operator= (const TwoStageFFTConvolver&) = delete;

    /** Sizes are rounded up to powers of two; a stage no larger than the one before it is
        left out. Stages the response does not reach are not made. An empty impulse
        response gives silence. Returns false, leaving the convolver reset, if a size is 0,
        ir is null while irLen is not, or allocation fails. */
    bool init (const Partitioning& partitioning, const Sample* ir, std::size_t irLen);

    /** Any len, including 0, varying from call to call. */
    void process (const Sample* input, Sample* output, std::size_t len);

    /** Waits for jobs in flight, then frees everything; process() outputs silence until
        the next init(). */
    void reset();

    /** Moves a convolver that has heard nothing but silence since init() on by len
        samples of silence, at no cost; no job is started for them. Used to line a new
        convolver up with a stream that is already running. */
    void skipSilence (std::size_t len);

    /** The stream length after which every stage's boundaries repeat. */
    std::size_t getPeriod() const { return period; }

    /** The stages made (those the response reaches), and each one's block size. */
    std::size_t getNumStages() const { return numStages; }
    std::size_t getStageBlockSize (std::size_t stage) const { return stages[stage].blockSize; }

    /** Heap memory held by the convolver, in bytes. */
    std::size_t getMemoryBytes() const;

protected:
    virtual void startBackgroundProcessing (std::size_t stage);
    virtual void waitForBackgroundProcessing (std::size_t stage);

    /** Called at the end of every process() call for each stage whose job is in flight:
        the job is due samplesUntilDue samples after the end of this call, which had
        samplesThisCall samples. Does nothing by default. */
    virtual void backgroundProcessingIsDueIn (std::size_t stage, std::size_t samplesUntilDue, std::size_t samplesThisCall);

    /** Convolves the block handed to a stage at its last boundary with its segment. */
    void doBackgroundProcessing (std::size_t stage);

    /** The same in steps: each of the job's steps in order, each run once, not two at once. */
    std::size_t getNumBackgroundSteps (std::size_t stage) const;
    void doBackgroundStep (std::size_t stage, std::size_t step);

private:
    struct Stage
    {
        std::size_t blockSize = 0;
        bool inFlight = false;
        FFTConvolver convolver;
        AlignedBuffer playing;   // this block's output, from the job of the block before
        AlignedBuffer jobInput;  // owned by the job while it runs
        AlignedBuffer jobOutput; // likewise
    };

    void finishBlock (Stage& stage, std::size_t stageIndex);

    std::size_t period = 0;       // the largest block: the history's length
    std::size_t smallestBlock = 0;
    std::size_t streamFill = 0;   // position in the period
    std::size_t numStages = 0;
    FFTConvolver headConvolver;
    AlignedBuffer history;        // the last period's input
    std::array<Stage, maximumStages> stages;
};

} // namespace fftconvolver
