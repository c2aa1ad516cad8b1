#pragma once

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

/** Noise that decays over its whole length (by e^-decay at the end), so that a response's
    late partitions still carry weight. */
inline std::vector<float> decayingNoise (std::size_t length, unsigned seed, float decay = 2.0f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> v (length);

    for (std::size_t i = 0; i < length; ++i)
        v[i] = noise (random) * std::exp (-decay * static_cast<float> (i) / static_cast<float> (length));

    return v;
}
