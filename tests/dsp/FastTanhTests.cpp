/*
 * Checks sv::tanhInPlace against std::tanh computed in double. The first test sweeps every 61st
 * positive float bit pattern below infinity together with its negation, in chunks of 4096, and
 * requires a worst error of at most 2 ulp. The second feeds edge inputs with lengths that leave a
 * tail. It checks that values at and past n are left alone, that signs including -0 are kept, and
 * that NaN stays NaN.
 */
#include "dsp/FastTanh.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// memcpy turns the bit pattern into a float without breaking the aliasing rules a pointer cast
// would.
float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

/** Distance from the double-precision reference in units of the float spacing at it. */
double ulpError (float approx, double exact)
{
    // The spacing is taken at the float nearest the exact value. For an exact 0.5, nextafter gives
    // 0.5 + 2^-24, so one ulp is 2^-24.
    const float nearest = (float) exact;
    const double spacing = (double) std::nextafter (std::abs (nearest), std::numeric_limits<float>::infinity())
                           - (double) std::abs (nearest);
    return std::abs ((double) approx - exact) / spacing;
}
} // namespace

TEST (FastTanh, WithinTwoUlpOverTheWholeFloatRange)
{
    // Every 61st bit pattern of the positive floats up to infinity, then the same
    // inputs negated; the odd steps cover every exponent and many mantissas.
    constexpr size_t chunk = 4096;
    std::vector<float> inputs, outputs;
    double worst = 0.0;
    float worstAt = 0.0f;
    auto check = [&] {
        // The inputs are copied so they stay unchanged as arguments for the reference.
        outputs = inputs;
        sv::tanhInPlace (outputs.data(), (int) outputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const double e = ulpError (outputs[i], std::tanh ((double) inputs[i]));
            if (e > worst)
            {
                worst = e;
                worstAt = inputs[i];
            }
        }
        // Clearing the inputs lets the next chunk start empty; the final call below handles the
        // last, partial chunk.
        inputs.clear();
    };
    // The loop stops below the bit pattern of +infinity, so it tests only finite positive floats
    // and their negations.
    for (std::uint64_t bits = 0; bits < 0x7f800000u; bits += 61)
    {
        const float x = fromBits ((std::uint32_t) bits);
        inputs.push_back (x);
        inputs.push_back (-x);
        if (inputs.size() >= chunk)
            check();
    }
    check();
    EXPECT_LE (worst, 2.0) << "at " << worstAt;
    RecordProperty ("worstUlp", std::to_string (worst) + " at " + std::to_string (worstAt));
}

TEST (FastTanh, EdgesAndShortTails)
{
    const float inf = std::numeric_limits<float>::infinity();
    float edges[] = { inf, -inf, 0.0f, -0.0f, 40.0f, -1.0e30f, 0.5493061f, -0.5493062f };
    const float expected[] = { 1.0f, -1.0f, 0.0f, -0.0f, 1.0f, -1.0f, std::tanh (0.5493061f), std::tanh (-0.5493062f) };
    for (int n : { 8, 7, 3, 1 }) // lengths that are not a multiple of the vector width
    {
        float x[8];
        std::memcpy (x, edges, sizeof (x));
        sv::tanhInPlace (x, n);
        for (int i = 0; i < 8; ++i)
        {
            SCOPED_TRACE (testing::Message() << "n=" << n << " i=" << i);
            if (i >= n)
            {
                EXPECT_EQ (x[i], edges[i]) << "beyond n: untouched";
                continue;
            }
            // Each value inside n must be within 1e-7 of the expected result.
            EXPECT_NEAR (x[i], expected[i], 1.0e-7f);
            // signbit separates -0.0 from 0.0, which the near check alone cannot.
            EXPECT_EQ (std::signbit (x[i]), std::signbit (expected[i]));
        }
    }
    float nan = std::numeric_limits<float>::quiet_NaN();
    sv::tanhInPlace (&nan, 1);
    EXPECT_TRUE (std::isnan (nan));
}
