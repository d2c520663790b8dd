#pragma once

#include <cmath>
#include <limits>

namespace sv::InputScrub
{

/** What a sample that is not a finite number stands for: NaN is silence, an infinity
    full scale of its sign. */
inline float replacementFor (float x) noexcept
{
    return std::isnan (x) ? 0.0f : std::copysign (1.0f, x);
}

/** Whether x is a finite number; written as a comparison so the loops below vectorise. */
inline bool isFinite (float x) noexcept
{
    return std::abs (x) <= std::numeric_limits<float>::max(); // NaN fails the comparison too
}

/** Replaces the samples that are not finite numbers, in place, as replacementFor() says,
    before any filter or meter keeps them. One pass without early exit finds them (it
    vectorises); only a block that holds one is walked again. Returns whether any sample
    was replaced. Audio thread; never throws. */
inline bool replaceNonFinite (float* data, int n) noexcept
{
    int found = 0;
    for (int i = 0; i < n; ++i)
        found |= isFinite (data[i]) ? 0 : 1;
    if (found == 0)
        return false;

    for (int i = 0; i < n; ++i)
        if (! isFinite (data[i]))
            data[i] = replacementFor (data[i]);
    return true;
}

} // namespace sv::InputScrub
