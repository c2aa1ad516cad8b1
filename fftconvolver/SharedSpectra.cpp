/*
 * Keeps a process-wide map from a response's content hash, length and block size to a weak pointer
 * to its spectra. obtain() hashes the samples before taking the mutex, then sweeps out dead
 * entries, and either returns a live match or has the caller's function compute the spectra. The
 * map is only touched with the mutex held.
 */
#include "SharedSpectra.h"

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace fftconvolver
{

namespace
{
    struct Key
    {
        std::uint64_t hashA, hashB;
        std::size_t length, blockSize;

        bool operator< (const Key& other) const
        {
            return std::tie (hashA, hashB, length, blockSize) < std::tie (other.hashA, other.hashB, other.length, other.blockSize);
        }
    };

    /** Two independent 64-bit hashes of the samples' bits: a response is told apart by 128 bits. */
    Key keyFor (const float* ir, std::size_t irLen, std::size_t blockSize)
    {
        std::uint64_t a = 14695981039346656037ull, b = 0x9e3779b97f4a7c15ull;

        for (std::size_t i = 0; i < irLen; ++i)
        {
            std::uint32_t bits = 0;
            // Hashes the bit pattern, not the value: 0.0f and -0.0f compare equal but give
            // different keys.
            std::memcpy (&bits, ir + i, sizeof (bits));
            a = (a ^ bits) * 1099511628211ull;
            b = (b + bits) * 0xff51afd7ed558ccdull;
            b ^= b >> 33;
        }

        return { a, b, irLen, blockSize };
    }

    std::mutex& lock()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::map<Key, std::weak_ptr<const SplitComplexArray>>& entries()
    {
        static std::map<Key, std::weak_ptr<const SplitComplexArray>> map;
        return map;
    }
} // namespace

std::shared_ptr<const SplitComplexArray> SharedSpectra::obtain (const float* ir, std::size_t irLen, std::size_t blockSize,
                                                                const Compute& compute)
{
    const auto key = keyFor (ir, irLen, blockSize);
    const std::lock_guard<std::mutex> guard (lock());
    auto& map = entries();

    for (auto it = map.begin(); it != map.end();)
        it = it->second.expired() ? map.erase (it) : std::next (it);

    // The last user can let go without taking the mutex, so an entry that survived the sweep may
    // still fail to lock; it is then computed again and overwritten below.
    if (auto found = map.find (key); found != map.end())
        if (auto spectra = found->second.lock())
            return spectra;

    auto spectra = std::make_shared<SplitComplexArray>();

    // Runs with the mutex held, so compute() must not call obtain() or size(), which would
    // deadlock. A failure stores nothing, and the next request tries again.
    if (! compute (*spectra))
        return nullptr;

    map[key] = spectra;
    return spectra;
}

std::size_t SharedSpectra::size()
{
    const std::lock_guard<std::mutex> guard (lock());
    std::size_t alive = 0;

    for (const auto& [key, entry] : entries())
        alive += entry.expired() ? 0u : 1u;

    return alive;
}

} // namespace fftconvolver
