#pragma once

#include "BackgroundConvolutionPool.h"

#include <fftconvolver/TwoStageFFTConvolver.h>
#include <juce_core/juce_core.h>

/** One channel's zero-latency convolver whose later stages are computed by the process's
    pool of background workers.

    The audio thread never locks or sleeps for the workers: it posts each stage's job with
    the time it is due. When no worker has got to a job by half its block (the workers
    were kept off the processor, or the host renders faster than real time), the audio
    thread does its steps in shares over the blocks left; when the result is due it runs
    what is left itself, and only a step a worker is in the middle of is waited for. Either
    way the output is the same to the last bit. */
class ConvWrapper : public fftconvolver::TwoStageFFTConvolver
{
public:
    /** sampleRate: how long a stage's block lasts, which is when its job is due. */
    ConvWrapper (double sampleRate, std::shared_ptr<BackgroundConvolutionPool> pool);
    ~ConvWrapper() override;

    /** Cuts the response up and hands the later stages' jobs to the pool. Not on the audio thread. */
    bool load (const Partitioning& partitioning, const float* response, std::size_t length);

    /** How often the audio thread did (some of) a job itself, before it was due or when
        it was, and how often it found a worker in a step of one; the steps it ran. */
    struct Lateness
    {
        std::uint64_t jobs = 0;
        std::uint64_t doneOnAudioThread = 0;
        std::uint64_t waitedForWorker = 0;
        std::uint64_t stepsDoneAhead = 0; // in the blocks before their jobs were due
        std::uint64_t stepsAtDue = 0;     // when their jobs were due
    };

    Lateness getLateness() const noexcept;

    /** A stage's job up to this block size costs less than waking a worker does (a few
        FFTs of at most twice this size against a system call, a scheduler's round and a
        cold core): it wakes none by itself. The audio thread does it when it needs the
        result, unless a worker that is up anyway, or woken for many such jobs together,
        took it first. Larger jobs wake a worker the moment they are posted, to give it
        the whole of their block to finish in. */
    static constexpr std::size_t largestJobWithoutWake = 1024;

    /** Once no more than this is left of a stage's block, the audio thread does a share of
        the steps of its job that no worker has done yet in every call: the steps left
        divided by the calls left until the job is due, rounded down (the call at the due
        runs the rest), so that workers keep every chance to do them: a job the workers did
        not get to (busy cores, or a render faster than real time) costs a little in many
        blocks, not all of it in one. */
    static constexpr std::size_t helpFromSamplesUntilDue (std::size_t stageBlockSize) { return stageBlockSize / 2; }

protected:
    void startBackgroundProcessing (std::size_t stage) override;
    void waitForBackgroundProcessing (std::size_t stage) override;
    void backgroundProcessingIsDueIn (std::size_t stage, std::size_t samplesUntilDue, std::size_t samplesThisCall) override;

private:
    struct StageJob : BackgroundConvolutionPool::Job
    {
        void runStep (std::size_t step) noexcept override { owner->doBackgroundStep (stage, step); }

        ConvWrapper* owner = nullptr;
        std::size_t stage = 0;
        double secondsPerBlock = 0.0;
    };

    void leavePool();

    const double sampleRate;
    std::shared_ptr<BackgroundConvolutionPool> pool;
    std::array<StageJob, maximumStages> jobs;
    std::size_t jobsInPool = 0;
    std::atomic<std::uint64_t> jobsPosted { 0 }, jobsDoneOnAudioThread { 0 }, waitsForWorker { 0 }, stepsDoneAhead { 0 }, stepsAtDue { 0 };
    std::array<bool, maximumStages> helpedWithPost {}; // audio thread

    JUCE_DECLARE_NON_COPYABLE (ConvWrapper)
};
