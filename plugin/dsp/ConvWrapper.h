#pragma once

#include <fftconvolver/TwoStageFFTConvolver.h>
#include <juce_core/juce_core.h>

/** One channel's zero-latency convolver whose long tail is computed on a thread of its own.

    The audio thread never wakes, locks or waits for the worker: it posts a job in an
    atomic and the worker looks for one several times per job period. When the audio
    thread needs a result the worker has not started (it was kept off the processor, or
    the host renders faster than real time), the audio thread computes it itself; only a
    job the worker is in the middle of is waited for, and that wait is at most the rest of
    one tail computation. Either way the output is the same to the last bit. */
class ConvWrapper : public fftconvolver::TwoStageFFTConvolver,
                    public juce::Thread
{
public:
    /** pollIntervalMs: how often the worker looks for a job; a quarter of the time
        between two jobs keeps it well ahead of the audio thread. */
    explicit ConvWrapper (int pollIntervalMs = 10);
    ~ConvWrapper() override;

    /** How often the audio thread found a job not yet started and did it itself, and how
        often it found the worker still busy with one. */
    struct Lateness
    {
        std::uint64_t jobs = 0;
        std::uint64_t doneOnAudioThread = 0;
        std::uint64_t waitedForWorker = 0;
    };

    Lateness getLateness() const noexcept;

protected:
    void startBackgroundProcessing() override;
    void waitForBackgroundProcessing() override;
    void run() override;

private:
    enum JobState : int
    {
        idle,
        posted,
        running,
        finished
    };

    std::atomic<int> job { idle };
    const int pollInterval;
    static constexpr int idlePollInterval = 100;
    std::atomic<std::uint64_t> jobsPosted { 0 }, jobsDoneOnAudioThread { 0 }, waitsForWorker { 0 };

    JUCE_DECLARE_NON_COPYABLE (ConvWrapper)
};
