#pragma once

#include <cstdint>

/** The counter hash behind the generated responses: white noise in [-0.5, 0.5) from
    a 32-bit counter, the same on every machine. */
namespace CounterNoise
{
    constexpr std::uint32_t counterStep = 0x68e31d9du;

    constexpr double at (std::uint32_t s) noexcept
    {
        const std::uint32_t t = s ^ (s >> 8);
        const std::uint32_t m = t * 0xb5297a4du;
        const std::uint32_t u = m ^ (m << 8);
        const std::uint32_t v = u * 0x1b56c4e9u;
        const std::uint32_t w = v ^ (v >> 8);
        return static_cast<double> (w) * (1.0 / 4294967296.0) - 0.5;
    }
}
