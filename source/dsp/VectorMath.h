#pragma once

namespace sv
{

// Elementwise functions run four samples at a time, each with a stated error bound
// that the accuracy tests check against double-precision references.

/** Replaces each of the n samples by its hyperbolic tangent.
    Within 1 unit in the last place of the exact value for every float input
    (the accuracy test walks the whole float range); infinities give ±1, NaN stays NaN.
    Audio thread: allocates nothing, never throws. */
void tanhInPlace (float* samples, int n) noexcept;

/** Replaces each of the n samples by its base-10 logarithm.
    Defined for positive normal floats (callers floor their levels); within 1 ulp
    of the exact value: the logarithm is formed in double to about 1e-12 and rounded
    once. Audio thread: allocates nothing, never throws. */
void log10InPlace (float* samples, int n) noexcept;

/** Replaces each of the n samples x by 10^x; within 1 ulp of the
    exact value wherever the result is a normal float (formed in double, rounded once),
    overflowing to infinity and underflowing to 0 like the float result would.
    Audio thread: allocates nothing, never throws. */
void exp10InPlace (float* samples, int n) noexcept;

} // namespace sv
