/*
 * Checks two one-pole routines against plain loops run in higher precision. sv::decayingSum must
 * match s = coef * s + x, started from 0.25. sv::DcBlocker must output the input minus a low-pass
 * state y = coef * y + (1 - coef) * x, starting from zero, however the samples are split into
 * blocks. A null right pointer must leave the right channel untouched.
 */
#include "dsp/DcBlocker.h"
#include "dsp/DecayingSum.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Gives n uniform values in [-1, 1) shifted by offset; the same seed always gives the same values.
std::vector<float> noise (int n, unsigned seed, float offset)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    std::vector<float> x ((size_t) n);
    for (auto& v : x)
        v = offset + sample (random);
    return x;
}
} // namespace

TEST (OnePole, DecayingSumIsTheRecursionUpToRounding)
{
    const double coef = 0.99976;
    // Short lengths and lengths that are not a multiple of four, plus 0, for which the sum is just
    // the start value 0.25.
    for (int n : { 0, 1, 3, 4, 5, 7, 512, 4099 })
    {
        SCOPED_TRACE (n);
        const auto terms = noise (n, (unsigned) n, 0.0f);
        // The reference is kept in long double so that its own rounding stays far below the 1e-12
        // tolerance.
        long double expected = 0.25;
        for (float t : terms)
            expected = coef * expected + t;
        const double got = sv::decayingSum (0.25, coef, terms.data(), n);
        // The tolerance is relative to the result's magnitude, with a floor of 1 for small sums.
        EXPECT_NEAR (got, (double) expected, 1e-12 * std::max (1.0, std::abs ((double) expected)));
    }
}

TEST (OnePole, DcBlockerFollowsTheRecursionWhateverTheBlocks)
{
    const int total = 1000;
    const struct { const char* what; int block; bool stereo; } cases[] = {
        { "one block, stereo", total, true },
        { "single samples", 1, true },
        { "blocks of three", 3, true },
        { "blocks of five, mono", 5, false },
        { "blocks of 64", 64, true },
        { "blocks of 13, mono", 13, false },
        { "blocks of 21", 21, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // An offset, so the low-pass carries a state worth getting right.
        auto left = noise (total, 1, 0.3f), right = noise (total, 2, -0.2f);
        const auto leftIn = left, rightIn = right;

        sv::DcBlocker blocker;
        blocker.setRate (48000.0);
        const double coef = blocker.getCoef();
        // The last block is cut to what remains; with blocks of 64 over 1000 samples it holds 40.
        for (int start = 0; start < total; start += c.block)
            blocker.process (left.data() + start, c.stereo ? right.data() + start : nullptr,
                             std::min (c.block, total - start));

        double state[2] = {};
        for (int k = 0; k < total; ++k)
        {
            state[0] = coef * state[0] + (1.0 - coef) * leftIn[(size_t) k];
            state[1] = coef * state[1] + (1.0 - coef) * rightIn[(size_t) k];
            ASSERT_NEAR (left[(size_t) k], leftIn[(size_t) k] - (float) state[0], 1e-7f) << k;
            // The mono cases passed nullptr, so their right channel must come out exactly as it
            // went in.
            const float expectedRight = c.stereo ? rightIn[(size_t) k] - (float) state[1] : rightIn[(size_t) k];
            ASSERT_NEAR (right[(size_t) k], expectedRight, 1e-7f) << k;
        }
    }
}
