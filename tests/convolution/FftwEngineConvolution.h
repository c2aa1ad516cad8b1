#pragma once

#include <cstddef>
#include <vector>

/** The convolution engine's output when it runs on FFTW: a second copy of the engine,
    built on the FFTW back end in a namespace of its own (fftconvolver_fftw_twin in
    fftconvolver/CMakeLists.txt), so that a test can hold its results beside those of
    the engine the program links. The input goes through in calls of hostBlockSize
    samples; no stages give a plain FFTConvolver of headBlockSize partitions. */
std::vector<float> convolveOnFftwEngine (const std::vector<float>& response, const std::vector<float>& input,
                                         std::size_t headBlockSize, const std::vector<std::size_t>& stageBlockSizes,
                                         std::size_t hostBlockSize);
