/*
 * Tests the vectorised math kernels of each instruction set that both the build and the machine
 * support. It measures accuracy in ulps against double-precision standard results over sampled
 * ranges and checks edge values and short lengths. It also requires bit-for-bit agreement with the
 * generic set, and bit-for-bit agreement of the gain curve kernel with CompKernel::targetFor.
 * sv::vectorKernels returns a table whose members are function pointers, which the tests call
 * through pointer-to-member expressions.
 */
#include "dsp/CompKernel.h"
#include "dsp/VectorMath.h"

#include <gtest/gtest.h>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <juce_core/juce_core.h>
#include <limits>
#include <vector>

namespace
{
// Reinterprets a 32-bit pattern as a float through memcpy, which avoids the aliasing rules a
// pointer cast would break.
float fromBits (std::uint32_t bits)
{
    float f;
    std::memcpy (&f, &bits, sizeof (f));
    return f;
}

/** Distance from the double-precision reference in units of the float spacing at it. */
double ulpError (float approx, double exact)
{
    // Divides the error by the gap between the float nearest the exact value and the next float
    // above it in magnitude. At exact 1.0 the gap is 2^-23, about 1.19e-7, so an approx off by
    // 2.4e-7 scores about 2 ulp.
    const float nearest = (float) exact;
    const double spacing = (double) std::nextafter (std::abs (nearest), std::numeric_limits<float>::infinity())
                           - (double) std::abs (nearest);
    return std::abs ((double) approx - exact) / spacing;
}

using Elementwise = void (*sv::VectorKernels::*) (float*, int) noexcept;

/** Every instruction set this build and this machine can run. */
std::vector<sv::InstructionSet> supportedSets()
{
    std::vector<sv::InstructionSet> sets;
    for (auto set : { sv::InstructionSet::generic, sv::InstructionSet::avx2, sv::InstructionSet::avx512 })
        if (sv::isSupported (set))
            sets.push_back (set);
    return sets;
}

struct AccuracyCase
{
    const char* name;
    Elementwise function;
    double (*reference) (double);
    float low, high; // the inputs checked: every 61st float in [low, high]
    double boundUlp;
};

// The tanh case is bounded only by the walk's own stride. log10 starts at FLT_MIN, so zero,
// negatives and subnormals are never fed to it.
const AccuracyCase accuracyCases[] = {
    { "tanh, every float", &sv::VectorKernels::tanh, [] (double x) { return std::tanh (x); }, -FLT_MAX, FLT_MAX, 1.0 },
    { "log10, positive normal floats", &sv::VectorKernels::log10, [] (double x) { return std::log10 (x); }, FLT_MIN, FLT_MAX, 1.0 },
    // The range whose powers of ten are normal floats.
    { "exp10, normal results", &sv::VectorKernels::exp10, [] (double x) { return std::pow (10.0, x); }, -37.9f, 38.5f, 1.5 },
};

/** Walks every 61st bit pattern of the non-negative floats and their negations, which
    reaches every exponent and many mantissas, and returns the worst error in [low, high]. */
double worstUlp (const AccuracyCase& c, const sv::VectorKernels& kernels, float& worstAt)
{
    // Inputs are gathered into batches of about 4096 and scored by check, which keeps memory small
    // while the walk visits roughly 35 million bit patterns.
    std::vector<float> inputs, outputs;
    double worst = 0.0;
    auto check = [&] {
        outputs = inputs;
        (kernels.*c.function) (outputs.data(), (int) outputs.size());
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            const double e = ulpError (outputs[i], c.reference ((double) inputs[i]));
            if (e > worst)
            {
                worst = e;
                worstAt = inputs[i];
            }
        }
        // Clearing starts the next batch. The call after the loop scores whatever remains,
        // possibly nothing, in which case the kernel gets a length of zero.
        inputs.clear();
    };
    // The 64-bit counter cannot wrap when 61 is added. The bound is the IEEE 754 pattern of
    // positive infinity, so only finite non-negative values are built, and bits 0 yields both 0
    // and -0.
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
    for (auto set : supportedSets())
        for (const auto& c : accuracyCases)
        {
            SCOPED_TRACE (testing::Message() << c.name << ", instruction set " << (int) set);
            float at = 0.0f;
            const double worst = worstUlp (c, sv::vectorKernels (set), at);
            EXPECT_LE (worst, c.boundUlp) << "at " << at;
            RecordProperty (c.name, std::to_string (worst) + " ulp at " + std::to_string (at));
        }
}

TEST (VectorMath, EdgesAndShortTails)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Each case pairs eight inputs with expected outputs: infinities, signed zeros, values past
    // saturation or underflow, and ordinary points whose expectations come from the standard
    // library in float.
    const struct { const char* name; Elementwise function; float in[8], out[8]; } cases[] = {
        { "tanh", &sv::VectorKernels::tanh,
          { inf, -inf, 0.0f, -0.0f, 40.0f, -1.0e30f, 0.5493061f, -0.5493062f },
          { 1.0f, -1.0f, 0.0f, -0.0f, 1.0f, -1.0f, std::tanh (0.5493061f), std::tanh (-0.5493062f) } },
        { "log10", &sv::VectorKernels::log10,
          { 1.0f, 10.0f, 1.0e-6f, 1.0e-12f, 1.4142135f, 1.4142137f, 0.5f, FLT_MAX },
          { 0.0f, 1.0f, -6.0f, -12.0f, std::log10 (1.4142135f), std::log10 (1.4142137f), std::log10 (0.5f), std::log10 (FLT_MAX) } },
        { "exp10", &sv::VectorKernels::exp10,
          { 0.0f, 1.0f, -6.0f, 39.0f, -50.0f, inf, -inf, -0.675f },
          { 1.0f, 10.0f, 1.0e-6f, inf, 0.0f, inf, 0.0f, std::pow (10.0f, -0.675f) } },
    };
    for (auto set : supportedSets())
    for (const auto& c : cases)
        for (int n : { 8, 7, 3, 1 }) // lengths that are not a multiple of the vector width
        {
            // The kernel is given only n of the eight values, and the rest must come back
            // unchanged, which catches a tail that writes past its end.
            float x[8];
            std::memcpy (x, c.in, sizeof (x));
            (sv::vectorKernels (set).*c.function) (x, n);
            for (int i = 0; i < 8; ++i)
            {
                SCOPED_TRACE (testing::Message() << c.name << " set " << (int) set << " n=" << n << " i=" << i);
                if (i >= n)
                    EXPECT_EQ (x[i], c.in[i]) << "beyond n: untouched";
                else if (std::isinf (c.out[i]))
                    EXPECT_EQ (x[i], c.out[i]);
                else
                {
                    // Tolerance is 2e-7 relative to results of magnitude above 1 and absolute
                    // below that, so log10 of 1e-12, expected -12, may be off by 2.4e-6. The sign
                    // check keeps tanh(-0) a negative zero.
                    EXPECT_NEAR (x[i], c.out[i], 2.0e-7f * std::max (1.0f, std::abs (c.out[i])));
                    EXPECT_EQ (std::signbit (x[i]), std::signbit (c.out[i]));
                }
            }
        }

    float nan = std::numeric_limits<float>::quiet_NaN();
    sv::vectorKernels().tanh (&nan, 1);
    EXPECT_TRUE (std::isnan (nan));
}

TEST (VectorMath, InstructionSetsAgreeToTheBit)
{
    const int n = 1001; // a tail in every set
    juce::Random random (5);
    std::vector<float> input ((size_t) n), gains ((size_t) n), taps (13);
    for (int i = 0; i < n; ++i)
    {
        // Magnitudes cycle through nine decades because i % 9 - 4 runs from -4 to 4. For example,
        // i = 13 gives 10^0 and a value in [-0.5, 0.5).
        input[(size_t) i] = (random.nextFloat() - 0.5f) * std::pow (10.0f, (float) (i % 9) - 4.0f);
        gains[(size_t) i] = random.nextFloat();
    }
    for (auto& t : taps)
        t = random.nextFloat() - 0.5f;

    const sv::GainCurve curve { -24.0f, 6.0f, 0.25f };
    const std::pair<const char*, std::function<std::vector<float> (const sv::VectorKernels&)>> functions[] = {
        { "tanh", [&] (auto& k) { auto x = input; k.tanh (x.data(), n); return x; } },
        { "log10", [&] (auto& k) { auto x = input; for (auto& v : x) v = std::abs (v) + 1e-30f; k.log10 (x.data(), n); return x; } },
        { "exp10", [&] (auto& k) { auto x = input; k.exp10 (x.data(), n); return x; } },
        { "saturate", [&] (auto& k) { auto x = input; k.saturate (x.data(), gains.data(), n); return x; } },
        { "peaksToTargets", [&] (auto& k) { auto x = input; k.peaksToTargets (x.data(), n, curve); return x; } },
        { "peaksToGains", [&] (auto& k) {
              auto x = input;
              // smallest is an out-parameter. It and the returned value are both appended, so the
              // comparison covers them as well as the rewritten peaks.
              float smallest = -1.0f;
              const float last = k.peaksToGains (x.data(), n, curve, 0.9f, 0.999f, -3.0f, smallest);
              x.insert (x.end(), { last, smallest });
              return x; } },
        { "halfbandUp", [&] (auto& k) {
              std::vector<float> out ((size_t) (2 * n));
              k.halfbandUp (input.data(), 2 * (int) taps.size(), taps.data(), (int) taps.size(), 0.47f, out.data(), n - 2 * (int) taps.size());
              return out; } },
        { "halfbandDown", [&] (auto& k) {
              std::vector<float> out ((size_t) n);
              k.halfbandDown (input.data(), gains.data(), 2 * (int) taps.size(), taps.data(), (int) taps.size(), 0.47f, out.data(), n - 2 * (int) taps.size());
              return out; } },
        { "peaks", [&] (auto& k) { std::vector<float> out ((size_t) n); k.peaks (input.data(), gains.data(), out.data(), n); return out; } },
        { "applyGain", [&] (auto& k) {
              auto left = input, right = gains, terms = gains;
              k.applyGain (left.data(), right.data(), terms.data(), terms.data(), 0.37f, n);
              left.insert (left.end(), right.begin(), right.end());
              left.insert (left.end(), terms.begin(), terms.end());
              return left; } },
        { "dcBlock", [&] (auto& k) {
              sv::DcBlockerState state;
              // powers[j] holds coef to the power j + 1, so 0.99, then 0.9801, up to powers[7]. A
              // fresh state per run makes every set start from the same history.
              state.coef = 0.99;
              state.powers[0] = state.coef;
              for (int j = 1; j < 8; ++j)
                  state.powers[j] = state.powers[j - 1] * state.coef;
              auto x = input, y = gains;
              k.dcBlock (x.data(), y.data(), n, state);
              x.insert (x.end(), y.begin(), y.end());
              return x; } },
    };
    const auto& generic = sv::vectorKernels (sv::InstructionSet::generic);
    for (auto set : supportedSets())
        for (const auto& [name, run] : functions)
        {
            const auto expected = run (generic), actual = run (sv::vectorKernels (set));
            // memcmp demands identical bits, so a zero of the other sign or a one-ulp rounding
            // difference fails. Both vectors come from the same lambda and have the same size.
            EXPECT_EQ (0, std::memcmp (expected.data(), actual.data(), sizeof (float) * expected.size()))
                << name << " differs in instruction set " << (int) set;
        }
}

TEST (VectorMath, GainComputerIsTheKernelsOwn)
{
    const sv::GainCurve curves[] = { { -18.0f, 6.0f, 0.25f }, { -30.0f, 0.0f, 0.1f }, { 0.0f, 6.0f, 1.0f / 1.5f } };
    std::vector<float> peaks;
    // Peaks run from -140 dB to just under 12 dB in 0.0137 dB steps, about 11,000 values, plus an
    // exact zero.
    for (float db = -140.0f; db < 12.0f; db += 0.0137f)
        peaks.push_back (std::pow (10.0f, db / 20.0f));
    peaks.push_back (0.0f);
    for (const auto& curve : curves)
    {
        sv::KernelParams p;
        p.thresholdDb = curve.thresholdDb;
        p.kneeDb = curve.kneeDb;
        p.slope = curve.slope;
        auto targets = peaks, levels = peaks;
        // Levels are floored at 1e-6 before log10, so the zero peak becomes 20 * -6 = -120 dB.
        // peaksToTargets gets the unfloored peaks and must still match targetFor bit for bit.
        for (auto& l : levels)
            l = std::max (l, 1e-6f);
        sv::vectorKernels().log10 (levels.data(), (int) levels.size());
        sv::vectorKernels().peaksToTargets (targets.data(), (int) targets.size(), curve);
        for (size_t i = 0; i < peaks.size(); ++i)
            ASSERT_EQ (targets[i], sv::CompKernel::targetFor (20.0f * levels[i], p))
                << "peak " << peaks[i] << ", threshold " << curve.thresholdDb << ", knee " << curve.kneeDb;
    }
}
