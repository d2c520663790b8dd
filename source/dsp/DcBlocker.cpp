#include "DcBlocker.h"

namespace sv
{

void DcBlocker::setCoef (double newCoef) noexcept
{
    coef = newCoef;
    gain = 1.0 - newCoef;
    powers[0] = newCoef;
    for (int j = 1; j < 4; ++j)
        powers[j] = powers[j - 1] * newCoef;
}

void DcBlocker::process (float* left, float* right, int n) noexcept
{
    // The two channels share every instruction, one lane each.
    using Pair = double __attribute__ ((vector_size (16)));
    const float* r = right != nullptr ? right : left;
    Pair s { state[0], state[1] };
    auto write = [&] (int k, Pair lowPass) {
        left[k] -= (float) lowPass[0];
        if (right != nullptr)
            right[k] -= (float) lowPass[1];
    };

    // Four samples a step: each chunk's own low-pass from rest first, which does not
    // wait for the previous chunk, then the incoming state's decay added to each; so
    // only one multiply-add per chunk is chained to the last.
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        Pair own[4];
        for (int j = 0; j < 4; ++j)
        {
            const Pair in { (double) left[k + j], (double) r[k + j] };
            own[j] = j == 0 ? gain * in : coef * own[j - 1] + gain * in;
        }
        for (int j = 0; j < 4; ++j)
            write (k + j, own[j] + powers[j] * s);
        s = own[3] + powers[3] * s;
    }
    for (; k < n; ++k)
    {
        s = coef * s + gain * Pair { (double) left[k], (double) r[k] };
        write (k, s);
    }
    state[0] = s[0];
    state[1] = s[1];
}

} // namespace sv
