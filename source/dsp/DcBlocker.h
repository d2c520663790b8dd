#pragma once

#include "VectorMath.h"

namespace sv
{

/** Removes the saturator's offset from one or two channels. Plain state; process()
    allocates nothing and never throws. */
class DcBlocker
{
public:
    /** The low-pass coefficient; the states are kept. */
    void setCoef (double coef) noexcept;

    void reset() noexcept { state.lowPass[0] = state.lowPass[1] = 0.0; }

    /** Filters left, and right unless it is null, in place. */
    void process (float* left, float* right, int n) noexcept { vectorKernels().dcBlock (left, right, n, state); }

private:
    DcBlockerState state;
};

} // namespace sv
