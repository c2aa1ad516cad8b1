// Compiled into the engine's FFTW twin only: there the preprocessor renames the
// namespace written fftconvolver below to the twin's own.
#include "FftwEngineConvolution.h"

#include <fftconvolver/TwoStageFFTConvolver.h>

#include <algorithm>

std::vector<float> convolveOnFftwEngine (const std::vector<float>& response, const std::vector<float>& input,
                                         std::size_t headBlockSize, const std::vector<std::size_t>& stageBlockSizes,
                                         std::size_t hostBlockSize)
{
    fftconvolver::TwoStageFFTConvolver::Partitioning partitioning;
    partitioning.headBlockSize = headBlockSize;

    // Each size lands in the next free slot and is counted, so { 256, 1024, 8192 } takes numStages
    // from 0 to 3.
    for (const auto size : stageBlockSizes)
        partitioning.stageBlockSizes[partitioning.numStages++] = size;

    fftconvolver::TwoStageFFTConvolver convolver;
    std::vector<float> output (input.size());

    // An empty result signals failure; the tests compare its size with the input's before reading
    // samples.
    if (! convolver.init (partitioning, response.data(), response.size()))
        return {};

    // The last call takes what is left: 40000 samples in blocks of 512 end with 64. hostBlockSize
    // must not be zero, or pos never advances.
    for (std::size_t pos = 0; pos < input.size(); pos += hostBlockSize)
        convolver.process (input.data() + pos, output.data() + pos, std::min (hostBlockSize, input.size() - pos));

    return output;
}
