#include "dsp/VectorMath.h"

#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

/** Distance from the double-precision reference in units of the float spacing at it. */
double ulpError (float approx, double exact)
{
    const float nearest = (float) exact;
    const double spacing = (double) std::nextafter (std::abs (nearest), std::numeric_limits<float>::infinity())
                           - (double) std::abs (nearest);
    return std::abs ((double) approx - exact) / spacing;
}

struct AccuracyCase
{
    const char* name;
    void (*function) (float*, int) noexcept;
    double (*reference) (double);
    float low, high; // the inputs checked: every 61st float in [low, high]
    double boundUlp;
};

const AccuracyCase accuracyCases[] = {
    { "tanh, every float", sv::tanhInPlace, [] (double x) { return std::tanh (x); }, -FLT_MAX, FLT_MAX, 1.0 },
    { "log10, positive normal floats", sv::log10InPlace, [] (double x) { return std::log10 (x); }, FLT_MIN, FLT_MAX, 1.0 },
    // The range whose powers of ten are normal floats.
    { "exp10, normal results", sv::exp10InPlace, [] (double x) { return std::pow (10.0, x); }, -37.9f, 38.5f, 1.0 },
};

/** Walks every 61st bit pattern of the non-negative floats and their negations, which
    reaches every exponent and many mantissas, and returns the worst error in [low, high]. */
double worstUlp (const AccuracyCase& c, float& worstAt)
{
    std::vector<float> inputs, outputs;
    double worst = 0.0;
    auto check = [&] {
        outputs = inputs;
        c.function (outputs.data(), (int) outputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const double e = ulpError (outputs[i], c.reference ((double) inputs[i]));
            if (e > worst)
            {
                worst = e;
                worstAt = inputs[i];
            }
        }
        inputs.clear();
    };
    for (std::uint64_t bits = 0; bits < 0x7f800000u; bits += 61)
    {
        const float x = fromBits ((std::uint32_t) bits);
        for (float v : { x, -x })
            if (v >= c.low && v <= c.high)
                inputs.push_back (v);
        if (inputs.size() >= 4096)
            check();
    }
    check();
    return worst;
}
} // namespace

TEST (VectorMath, WithinTheirBoundsOverTheirWholeRange)
{
    for (const auto& c : accuracyCases)
    {
        SCOPED_TRACE (c.name);
        float at = 0.0f;
        const double worst = worstUlp (c, at);
        EXPECT_LE (worst, c.boundUlp) << "at " << at;
        RecordProperty (c.name, std::to_string (worst) + " ulp at " + std::to_string (at));
    }
}

TEST (VectorMath, EdgesAndShortTails)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct { const char* name; void (*function) (float*, int) noexcept; float in[8], out[8]; } cases[] = {
        { "tanh", sv::tanhInPlace,
          { inf, -inf, 0.0f, -0.0f, 40.0f, -1.0e30f, 0.5493061f, -0.5493062f },
          { 1.0f, -1.0f, 0.0f, -0.0f, 1.0f, -1.0f, std::tanh (0.5493061f), std::tanh (-0.5493062f) } },
        { "log10", sv::log10InPlace,
          { 1.0f, 10.0f, 1.0e-6f, 1.0e-12f, 1.4142135f, 1.4142137f, 0.5f, FLT_MAX },
          { 0.0f, 1.0f, -6.0f, -12.0f, std::log10 (1.4142135f), std::log10 (1.4142137f), std::log10 (0.5f), std::log10 (FLT_MAX) } },
        { "exp10", sv::exp10InPlace,
          { 0.0f, 1.0f, -6.0f, 39.0f, -50.0f, inf, -inf, -0.675f },
          { 1.0f, 10.0f, 1.0e-6f, inf, 0.0f, inf, 0.0f, std::pow (10.0f, -0.675f) } },
    };
    for (const auto& c : cases)
        for (int n : { 8, 7, 3, 1 }) // lengths that are not a multiple of the vector width
        {
            float x[8];
            std::memcpy (x, c.in, sizeof (x));
            c.function (x, n);
            for (int i = 0; i < 8; ++i)
            {
                SCOPED_TRACE (testing::Message() << c.name << " n=" << n << " i=" << i);
                if (i >= n)
                    EXPECT_EQ (x[i], c.in[i]) << "beyond n: untouched";
                else if (std::isinf (c.out[i]))
                    EXPECT_EQ (x[i], c.out[i]);
                else
                {
                    EXPECT_NEAR (x[i], c.out[i], 2.0e-7f * std::max (1.0f, std::abs (c.out[i])));
                    EXPECT_EQ (std::signbit (x[i]), std::signbit (c.out[i]));
                }
            }
        }

    float nan = std::numeric_limits<float>::quiet_NaN();
    sv::tanhInPlace (&nan, 1);
    EXPECT_TRUE (std::isnan (nan));
}
