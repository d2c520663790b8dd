#include "HitTracker.h"

namespace sv
{

void HitTracker::step (float z, int k) noexcept
{
    if (! inHit)
    {
        if (valley >= z)
        {
            valley = z;
            peakPos = k;
            last = z;
        }
        else if (last < z)
        {
            peakPos = k;
            last = z;
            inHit = z - valley >= 0.5f;
        }
        // Otherwise falling back from a rise too small to be a hit: the older,
        // higher value stays as the reference.
        return;
    }

    if (last < z)
    {
        peakPos = k;
        last = z;
    }
    else if (last - 1.0f >= z)
    {
        if (gate[peakPos] != 0)
        {
            ++numHits;
            sumOfPeaks += last;
        }
        valley = z;
        peakPos = k;
        last = z;
        inHit = false;
    }
}

} // namespace sv
