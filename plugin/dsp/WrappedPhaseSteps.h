#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>

/** A float phase stepped as a free-running oscillator steps it, sample by sample:
        phase += increment; if (phase > 2 pi) phase -= 2 pi;
    moved on by many steps at once with exactly the float result of stepping one at a time.

    Within one binade of the phase every float sum lands on the binade's grid: the phase is
    a multiple of the grid's spacing, so each step adds the increment rounded to that
    spacing, the same amount every time, and a run of steps is one exact multiplication.
    Only the steps that leave a binade or wrap are taken one at a time, about two dozen per
    turn; a step whose sum falls exactly half-way between two grid points (rounded to even,
    which alternates) is always taken one at a time. */
struct WrappedPhaseSteps
{
    static float advance (float phase, float increment, std::uint64_t steps) noexcept
    {
        constexpr auto twoPi = juce::MathConstants<float>::twoPi;

        while (steps > 0)
        {
            if (const auto run = exactRun (phase, increment, steps, twoPi); run.steps > 0)
            {
                phase = run.phase;
                steps -= run.steps;
                continue;
            }

            phase += increment;

            if (phase > twoPi)
                phase -= twoPi;

            --steps;
        }

        return phase;
    }

private:
    struct Run
    {
        float phase;
        std::uint64_t steps;
    };

    /** The longest run of steps from the phase that stays within its binade, below the
        wrap and off half-way points; none when there is no such run to take at once. */
    static Run exactRun (float phase, float increment, std::uint64_t steps, float wrapAbove) noexcept
    {
        if (! (phase >= std::numeric_limits<float>::min()) || ! (increment > 0.0f) || ! std::isfinite (phase)
            || ! std::isfinite (increment) || phase < increment)
            return { phase, 0 };

        const auto exponent = std::ilogb (phase);
        const auto spacing = std::ldexp (1.0, exponent - std::numeric_limits<float>::digits + 1);
        const auto inSpacings = static_cast<double> (increment) / spacing;
        const auto whole = std::floor (inSpacings);

        if (inSpacings - whole == 0.5)
            return { phase, 0 };

        const auto stepSize = (inSpacings - whole < 0.5 ? whole : whole + 1.0) * spacing;

        // the last grid point below the next binade, and no further than the wrap
        const auto limit = std::min (std::ldexp (1.0, exponent + 1) - spacing, static_cast<double> (wrapAbove));
        const auto start = static_cast<double> (phase);

        if (start > limit)
            return { phase, 0 };

        if (stepSize == 0.0)
            return { phase, steps }; // each sum rounds back to the phase

        if (start + stepSize > limit)
            return { phase, 0 };

        // all exact in double: multiples of the spacing far below 2^53 of it
        auto count = static_cast<std::uint64_t> (std::floor ((limit - start) / stepSize));
        count = std::min (count, steps);

        while (count > 0 && start + static_cast<double> (count) * stepSize > limit)
            --count;

        while (count < steps && start + static_cast<double> (count + 1) * stepSize <= limit)
            ++count;

        return { static_cast<float> (start + static_cast<double> (count) * stepSize), count };
    }
};
