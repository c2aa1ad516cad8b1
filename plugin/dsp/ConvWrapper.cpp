#include "ConvWrapper.h"

#include <juce_audio_basics/juce_audio_basics.h>

#if JUCE_INTEL
 #include <immintrin.h>
#endif

namespace
{
    void pauseBriefly() noexcept
    {
       #if JUCE_INTEL
        _mm_pause();
       #endif
    }
}

ConvWrapper::ConvWrapper (int pollIntervalMs)
    : juce::Thread ("Background Convolution"), pollInterval (juce::jmax (1, pollIntervalMs))
{
}

ConvWrapper::~ConvWrapper()
{
    // The worker may be inside a tail computation; it is let finish rather than killed,
    // and it must be gone before the convolver's buffers are.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

ConvWrapper::Lateness ConvWrapper::getLateness() const noexcept
{
    return { jobsPosted.load (std::memory_order_relaxed),
             jobsDoneOnAudioThread.load (std::memory_order_relaxed),
             waitsForWorker.load (std::memory_order_relaxed) };
}

void ConvWrapper::startBackgroundProcessing()
{
    jobsPosted.fetch_add (1, std::memory_order_relaxed);
    job.store (posted, std::memory_order_release);
}

void ConvWrapper::waitForBackgroundProcessing()
{
    auto expected = static_cast<int> (posted);

    if (job.compare_exchange_strong (expected, running, std::memory_order_acq_rel))
    {
        // Not started yet, perhaps never would be in time: doing it here costs one tail
        // computation, where waiting could cost a scheduler's whole time slice.
        doBackgroundProcessing();
        job.store (idle, std::memory_order_release);
        jobsDoneOnAudioThread.fetch_add (1, std::memory_order_relaxed);
        return;
    }

    if (expected == running)
    {
        waitsForWorker.fetch_add (1, std::memory_order_relaxed);

        while (job.load (std::memory_order_acquire) == running)
            pauseBriefly();
    }

    job.store (idle, std::memory_order_release);
}

void ConvWrapper::run()
{
    // Like the audio thread: without this, tails computed here would depend on which
    // thread computed them, and denormals would slow them down.
    const juce::ScopedNoDenormals noDenormals;

    // After a second without a job (the host stopped playing, or this convolver was
    // replaced) the worker looks less often; the first job after that may come due
    // before it looks, and the audio thread does that one itself.
    const auto idleLooks = 1000 / pollInterval;
    int emptyLooks = 0;

    while (! threadShouldExit())
    {
        auto expected = static_cast<int> (posted);

        if (job.compare_exchange_strong (expected, running, std::memory_order_acq_rel))
        {
            doBackgroundProcessing();
            job.store (finished, std::memory_order_release);
            emptyLooks = 0;
            continue;
        }

        wait (++emptyLooks > idleLooks ? idlePollInterval : pollInterval);
    }
}
