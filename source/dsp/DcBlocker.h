#pragma once

namespace sv
{

/** Removes the saturator's offset from one or two channels: the signal minus its
    one-pole low-pass, whose state is kept in double. Plain state; process() allocates
    nothing and never throws. */
class DcBlocker
{
public:
    /** The low-pass coefficient; the states are kept. */
    void setCoef (double coef) noexcept;

    void reset() noexcept { state[0] = state[1] = 0.0; }

    /** Filters left, and right unless it is null, in place. */
    void process (float* left, float* right, int n) noexcept;

private:
    double coef = 0.9993, gain = 1.0 - 0.9993;
    double powers[4] = {}; // coef¹ … coef⁴
    double state[2] = {};
};

} // namespace sv
