#include <VectorMath.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iostream>
#include <vector>

namespace vector_math_tests
{
namespace
{
    // the error of a result in units in the last place of the exact value as its type
    // holds it, or of a floor where a function is only as exact as the terms it sums
    template <typename Value>
    double ulpsOff (Value result, long double exact, Value floor)
    {
        const auto rounded = std::max (static_cast<Value> (std::abs (exact)), floor);
        const auto ulp = static_cast<long double> (std::nextafter (std::abs (rounded), std::numeric_limits<Value>::infinity()) - std::abs (rounded));
        return static_cast<double> (std::abs (static_cast<long double> (result) - exact) / ulp);
    }

    constexpr double logOfTwo = 0.69314718055994530942;

    long double logCosh (long double x)
    {
        // cosh overflows long before the curves' arguments do; past 40 the tail is below a long double's ulp
        const auto a = std::abs (x);
        return a > 40.0L ? a - 0.693147180559945309417232121458176568L : std::log (std::cosh (a));
    }

    void doubleTanh (double* values, int count) { VectorMath::tanhInPlace (values, count); }
    void floatTanh (float* values, int count) { VectorMath::tanhInPlace (values, count); }

    template <typename Value>
    struct Case
    {
        const char* name;
        std::function<void (Value*, int)> function;
        std::function<long double (long double)> exact;
        Value from, to;
        double allowedUlps;
        Value floor = 0;
    };

    template <typename Value>
    void expectWithinBound (const Case<Value>& c)
    {
        // odd lengths so the widest lanes, the narrower ones and the scalar rest all take part
        double worst = 0.0;
        Value worstAt = 0;
        std::vector<Value> firstResults;
        constexpr int points = 200001;
        std::vector<Value> values;

        for (int length : { 1, 3, 7, 13, 64 })
        {
            values.clear();

            for (int i = 0; i < points; ++i)
                values.push_back (c.from + (c.to - c.from) * static_cast<Value> (i) / static_cast<Value> (points - 1));

            auto results = values;

            for (size_t start = 0; start < results.size(); start += static_cast<size_t> (length))
                c.function (results.data() + start, static_cast<int> (std::min (static_cast<size_t> (length), results.size() - start)));

            // a value's result depends on the value alone, not on where its array ends
            if (firstResults.empty())
                firstResults = results;
            else
                EXPECT_EQ (std::memcmp (firstResults.data(), results.data(), results.size() * sizeof (Value)), 0) << c.name << " in runs of " << length;

            for (size_t i = 0; i < values.size(); ++i)
            {
                const auto error = ulpsOff (results[i], c.exact (static_cast<long double> (values[i])), c.floor);

                if (error > worst)
                {
                    worst = error;
                    worstAt = values[i];
                }
            }
        }

        EXPECT_LE (worst, c.allowedUlps) << c.name << " at " << worstAt;
        std::cout << c.name << ": worst " << worst << " ulp at " << worstAt << "\n";
    }
}

TEST (VectorMath, EveryFunctionStaysWithinAFewUnitsInTheLastPlaceOverTheRangesItServes)
{
    // the ranges the plug-in feeds them: curve arguments up to a 60 dB drive of a loud
    // sample, detector peaks from silence to far over full scale, gains from no
    // reduction to 100 dB of it
    const Case<double> doubles[] = {
        { "tanh", doubleTanh, [] (long double x) { return std::tanh (x); }, -40.0, 40.0, 4.0 },
        { "tanh near zero", doubleTanh, [] (long double x) { return std::tanh (x); }, -1.0e-3, 1.0e-3, 4.0 },
        // |x| - log 2 + log1p (exp (-2 |x|)): near zero as exact as log 2 is, no more
        { "log cosh", VectorMath::logCoshInPlace, logCosh, -4000.0, 4000.0, 4.0, logOfTwo },
        { "log cosh near zero", VectorMath::logCoshInPlace, logCosh, -0.5, 0.5, 4.0, logOfTwo },
    };

    const Case<float> floats[] = {
        { "tanh of floats", floatTanh, [] (long double x) { return std::tanh (x); }, -40.0f, 40.0f, 4.0 },
        { "tanh of floats near zero", floatTanh, [] (long double x) { return std::tanh (x); }, -1.0e-3f, 1.0e-3f, 4.0 },
        { "log10 of a peak", VectorMath::log10InPlace, [] (long double x) { return std::log10 (x); }, 1.0e-6f, 16.0f, 4.0 },
        { "log10 of a faint peak", VectorMath::log10InPlace, [] (long double x) { return std::log10 (x); }, 1.0e-30f, 1.0e-6f, 4.0 },
        { "exp10 of a gain", VectorMath::exp10InPlace, [] (long double x) { return std::pow (10.0L, x); }, -5.0f, 0.0f, 4.0 },
    };

    for (const auto& c : doubles)
        expectWithinBound (c);

    for (const auto& c : floats)
        expectWithinBound (c);
}
} // namespace vector_math_tests
