#include "DcBlocker.h"

namespace sv
{

void DcBlocker::setCoef (double coef) noexcept
{
    state.coef = coef;
    state.powers[0] = coef;
    for (int j = 1; j < 8; ++j)
        state.powers[j] = state.powers[j - 1] * coef;
}

} // namespace sv
