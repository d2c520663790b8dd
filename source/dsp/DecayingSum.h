#pragma once

namespace sv
{

/** y ← coef · y + terms[i] for i < n, returning the last y. Eight interleaved sums take
    every eighth term, so the chain of dependent multiply-adds is an eighth as long; the
    result differs from the one-by-one recursion only by rounding. Audio thread. */
inline double decayingSum (double y, double coef, const float* terms, int n) noexcept
{
    constexpr int ways = 8;
    double coefToWays = coef;
    for (int j = 1; j < ways; ++j)
        coefToWays *= coef;

    // The incoming y decays like a term just before the block, in the last sum's place.
    double sums[ways] = {};
    sums[ways - 1] = y;
    int i = 0;
    for (; i + ways <= n; i += ways)
        for (int j = 0; j < ways; ++j)
            sums[j] = coefToWays * sums[j] + (double) terms[i + j];

    y = sums[0];
    for (int j = 1; j < ways; ++j)
        y = y * coef + sums[j];
    for (; i < n; ++i)
        y = coef * y + (double) terms[i];
    return y;
}

} // namespace sv
