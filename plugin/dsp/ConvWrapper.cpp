#include "ConvWrapper.h"

#include <juce_audio_basics/juce_audio_basics.h>

ConvWrapper::ConvWrapper() : juce::Thread ("Background Convolution") {}

ConvWrapper::~ConvWrapper()
{
    // The worker may be inside a tail computation; it is let finish rather than killed,
    // and it must be gone before the convolver's buffers are.
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

void ConvWrapper::startBackgroundProcessing()
{
    workPending.store (true, std::memory_order_release);
    notify();
}

void ConvWrapper::waitForBackgroundProcessing()
{
    // A job handed over but not yet picked up by the worker holds no lock yet:
    // waiting for the flag first keeps the audio thread from taking a half-made tail.
    while (workPending.load (std::memory_order_acquire))
        if (! isThreadRunning())
            return;

    const juce::SpinLock::ScopedLockType finished (busy);
}

void ConvWrapper::run()
{
    // Like the audio thread: without this, tails computed here would depend on which
    // thread happened to create the convolver, and denormals would slow them down.
    const juce::ScopedNoDenormals noDenormals;

    while (! threadShouldExit())
    {
        wait (10);

        if (! workPending.load (std::memory_order_acquire))
            continue;

        const juce::SpinLock::ScopedLockType working (busy);
        workPending.store (false, std::memory_order_release);
        doBackgroundProcessing();
    }
}
