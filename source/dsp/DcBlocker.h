#pragma once

#include "VectorMath.h"

namespace sv
{

/** Removes the saturator's offset from one or two channels: a high-pass with its corner
    at 5 Hz. Plain state; process() allocates nothing and never throws. */
class DcBlocker
{
public:
    /** The rate the samples run at; the states are kept. Cheap when it is unchanged, so
        the audio thread may call it every block. */
    void setRate (double sampleRate) noexcept;

    /** The low-pass coefficient the rate gives. */
    double getCoef() const noexcept { return state.coef; }

    void reset() noexcept { state.lowPass[0] = state.lowPass[1] = 0.0; }

    /** Filters left, and right unless it is null, in place. */
    void process (float* left, float* right, int n) noexcept { vectorKernels().dcBlock (left, right, n, state); }

private:
    double rate = 0.0;
    DcBlockerState state;
};

} // namespace sv
