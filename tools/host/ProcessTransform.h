#pragma once

#include <juce_dsp/juce_dsp.h>

namespace dazeduv::host
{
    /** One transform of each size for the whole process, made on first use and never let
        go. The framework's FFT loads the system's FFTW where it is installed and unloads it
        with each transform, without FFTW's cleanup, so every transform made and dropped
        would leave FFTW's planner memory behind; these keep FFTW loaded once. */
    const juce::dsp::FFT& processTransform (int order);
}
