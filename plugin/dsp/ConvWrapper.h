#pragma once

#include <fftconvolver/TwoStageFFTConvolver.h>
#include <juce_core/juce_core.h>

/** One channel's zero-latency convolver whose long tail is computed on a thread of its own. */
class ConvWrapper : public fftconvolver::TwoStageFFTConvolver,
                    public juce::Thread
{
public:
    ConvWrapper();
    ~ConvWrapper() override;

protected:
    void startBackgroundProcessing() override;
    void waitForBackgroundProcessing() override;
    void run() override;

private:
    juce::SpinLock busy;
    std::atomic<bool> workPending { false };

    JUCE_DECLARE_NON_COPYABLE (ConvWrapper)
};
