#pragma once

namespace sv
{

/** Replaces each of the n samples by its hyperbolic tangent, four at a time.
    Within 2 units in the last place of the exact value for every float input
    (the accuracy test walks the whole float range); infinities give ±1, NaN stays NaN.
    Audio thread: allocates nothing, never throws. */
void tanhInPlace (float* samples, int n) noexcept;

} // namespace sv
