#pragma once

namespace sv
{

/** y ← coef · y + terms[i] for i < n, returning the last y. Four interleaved sums take
    every fourth term, so the chain of dependent multiply-adds is a quarter as long; the
    result differs from the one-by-one recursion only by rounding. Audio thread. */
inline double decayingSum (double y, double coef, const float* terms, int n) noexcept
{
    const double coef4 = (coef * coef) * (coef * coef);
    // The incoming y decays like a term just before the block, in the last sum's place.
    double sums[4] = { 0.0, 0.0, 0.0, y };
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int j = 0; j < 4; ++j)
            sums[j] = coef4 * sums[j] + (double) terms[i + j];

    y = ((sums[0] * coef + sums[1]) * coef + sums[2]) * coef + sums[3];
    for (; i < n; ++i)
        y = coef * y + (double) terms[i];
    return y;
}

} // namespace sv
