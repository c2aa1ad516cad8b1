#include "UnitRoot.h"

namespace fftconvolver
{

namespace
{
    constexpr double quarterPi = 0.78539816339744830962;

    /** Both series to well below double's resolution for |x| <= pi / 4. */
    void cosSinNearZero (double x, double& c, double& s)
    {
        const auto x2 = x * x;
        double cosSum = 1.0, sinSum = 1.0;

        // Horner from the 24th power down; the terms left out are below 1e-26
        for (int k = 12; k >= 1; --k)
        {
            const auto cosDenominator = static_cast<double> ((2 * k - 1) * (2 * k));
            const auto sinDenominator = static_cast<double> ((2 * k) * (2 * k + 1));
            cosSum = 1.0 - x2 * cosSum / cosDenominator;
            sinSum = 1.0 - x2 * sinSum / sinDenominator;
        }

        c = cosSum;
        s = x * sinSum;
    }
} // namespace

UnitRoot UnitRoot::of (std::size_t k, std::size_t n)
{
    // k / n turns is octant + fraction / n eighths; odd octants measure back from their
    // end, so the series only ever sees angles up to pi / 4
    const auto eighths = (8 * (k % n));
    const auto octant = eighths / n;
    const auto fraction = eighths % n;
    const auto mirrored = (octant & 1) != 0;
    const auto steps = mirrored ? n - fraction : fraction;

    double c = 0.0, s = 0.0;
    cosSinNearZero (quarterPi * (static_cast<double> (steps) / static_cast<double> (n)), c, s);

    switch (octant)
    {
        case 0: return { c, s };
        case 1: return { s, c };
        case 2: return { -s, c };
        case 3: return { -c, s };
        case 4: return { -c, -s };
        case 5: return { -s, -c };
        case 6: return { s, -c };
        default: return { c, -s };
    }
}

} // namespace fftconvolver
