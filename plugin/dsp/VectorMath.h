#pragma once

/** Transcendental functions over arrays, four doubles (eight floats) at a time through the C
    library's vector functions where the processor has AVX2, two (four) at a time otherwise.
    Results differ from std:: by a few units in the last place; on one processor a value's
    result depends on the value alone, not on the array's length or its neighbours. */
namespace VectorMath
{
    /** values[i] = tanh (values[i]) */
    void tanhInPlace (double* values, int count) noexcept;

    /** values[i] = tanh (values[i]), eight or four floats at a time. */
    void tanhInPlace (float* values, int count) noexcept;

    /** values[i] = log (cosh (values[i])), finite for any finite value. */
    void logCoshInPlace (double* values, int count) noexcept;

    /** values[i] = log10 (values[i]), eight or four floats at a time. */
    void log10InPlace (float* values, int count) noexcept;

    /** values[i] = 10 to the power values[i], eight or four floats at a time. */
    void exp10InPlace (float* values, int count) noexcept;
}
