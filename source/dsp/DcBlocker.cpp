/*
 * Sets the DC blocker's rate, deriving the 5 Hz one-pole coefficient and its first eight powers
 * for the vector kernel.
 */
#include "DcBlocker.h"

#include <cmath>

namespace sv
{

void DcBlocker::setRate (double sampleRate) noexcept
{
    if (sampleRate == rate)
        return;
    rate = sampleRate;
    constexpr double twoPiTimesCorner = 2.0 * 3.14159265358979323846 * 5.0;
    state.coef = std::exp (-twoPiTimesCorner / sampleRate);
    // powers[j] holds coef^(j+1); at 48 kHz coef ≈ 0.99935.
    state.powers[0] = state.coef;
    for (int j = 1; j < 8; ++j)
        state.powers[j] = state.powers[j - 1] * state.coef;
}

} // namespace sv
