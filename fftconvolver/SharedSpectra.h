#pragma once

#include "SplitComplex.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace fftconvolver
{

/** The partitions' spectra of impulse responses, shared by every convolver in the process
    that convolves with the same samples in the same partitions (many instances of a
    plug-in load the same responses). Found by the samples' content, so two copies of one
    response share too. Entries go with their last user. Thread-safe; allocates. */
class SharedSpectra
{
public:
    using Compute = std::function<bool (SplitComplexArray&)>;

    /** The spectra of ir[0, irLen) in partitions of blockSize, computed by compute() into
        an empty array the first time they are asked for; null if compute() fails. */
    static std::shared_ptr<const SplitComplexArray> obtain (const float* ir, std::size_t irLen, std::size_t blockSize,
                                                            const Compute& compute);

    /** How many distinct spectra are held now. */
    static std::size_t size();
};

} // namespace fftconvolver
