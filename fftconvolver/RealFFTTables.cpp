/*
 * Computes the twiddle factors for a transform size and hands out one shared copy per size.
 * obtain() looks the size up in a process-wide cache of weak pointers and calls build() only when
 * no live copy exists. The cache itself keeps no tables alive; the callers' shared pointers do.
 */
#include "RealFFTTables.h"
#include "UnitRoot.h"

#include <map>
#include <mutex>

namespace fftconvolver
{

namespace
{
    /** e^(-2 pi i k / n), rounded to float once. */
    void forwardRoot (std::size_t k, std::size_t n, float& re, float& im)
    {
        const auto root = UnitRoot::of (k, n);
        re = static_cast<float> (root.cos);
        im = static_cast<float> (-root.sin);
    }

    std::shared_ptr<RealFFTTables> build (std::size_t size)
    {
        auto tables = std::make_shared<RealFFTTables>();
        const auto m = size / 2;
        // 0 for sizes 2 and 4, which leaves the first-pass tables empty.
        const auto quarter = m / 4;

        for (std::size_t j = 0; j < 3; ++j)
        {
            tables->firstRe[j].assign (quarter, 0.0f);
            tables->firstIm[j].assign (quarter, 0.0f);

            for (std::size_t p = 0; p < quarter; ++p)
                forwardRoot ((j + 1) * p, m, tables->firstRe[j][p], tables->firstIm[j][p]);
        }

        // in the order the passes run (StockhamTransform.cpp)
        for (std::size_t s = 4; 8 * s <= m; s *= 4)
        {
            // For m = 32 only s = 4 qualifies (8 * 4 <= 32), and p takes 2 values, giving 2 * 6 =
            // 12 floats.
            for (std::size_t p = 0; p < m / (4 * s); ++p)
            {
                for (std::size_t j = 1; j <= 3; ++j)
                {
                    float re = 0.0f, im = 0.0f;
                    forwardRoot (j * s * p, m, re, im);
                    tables->middle.push_back (re);
                    tables->middle.push_back (im);
                }
            }
        }

        tables->unpackRe.assign (m / 2 + 1, 0.0f);
        tables->unpackIm.assign (m / 2 + 1, 0.0f);

        for (std::size_t k = 0; k <= m / 2; ++k)
            forwardRoot (k, size, tables->unpackRe[k], tables->unpackIm[k]);

        return tables;
    }
} // namespace

std::shared_ptr<const RealFFTTables> RealFFTTables::obtain (std::size_t size)
{
    static std::mutex mutex;
    static std::map<std::size_t, std::weak_ptr<const RealFFTTables>> cache;

    const std::lock_guard<std::mutex> lock (mutex);
    // A new size gets an empty weak pointer, which fails to lock just as an expired one does, so
    // both lead to a build.
    auto& entry = cache[size];

    if (auto found = entry.lock())
        return found;

    // Built with the mutex held, so two threads asking for the same size cannot both build it.
    std::shared_ptr<const RealFFTTables> tables = build (size);
    entry = tables;
    return tables;
}

} // namespace fftconvolver
