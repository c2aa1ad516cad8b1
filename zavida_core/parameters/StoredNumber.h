#pragma once

namespace zavida
{
    /** A number read from a stored state or preset, which may come damaged or from
        elsewhere: as the type that holds it here, or the fallback where it is no finite
        number within that type's range (converting such a number would be undefined, and
        a huge or infinite setting is no setting anyone made). Text reads as the framework
        reads it. */
    struct StoredNumber
    {
        static int asInt (const juce::var& stored, int fallback) noexcept
        {
            const auto value = static_cast<double> (stored);

            if (! std::isfinite (value) || value < static_cast<double> (std::numeric_limits<int>::min())
                || value > static_cast<double> (std::numeric_limits<int>::max()))
                return fallback;

            return static_cast<int> (value);
        }

        static bool fitsFloat (const juce::var& stored) noexcept
        {
            const auto value = static_cast<double> (stored);
            return std::isfinite (value) && std::abs (value) <= static_cast<double> (std::numeric_limits<float>::max());
        }

        static float asFloat (const juce::var& stored, float fallback) noexcept
        {
            return fitsFloat (stored) ? static_cast<float> (static_cast<double> (stored)) : fallback;
        }
    };
}
