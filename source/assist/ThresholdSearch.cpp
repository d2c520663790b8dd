#include "ThresholdSearch.h"

#include <algorithm>
#include <cmath>

namespace sv
{
namespace
{
constexpr int topIndex = (int) ((ThresholdSearch::highestDb - ThresholdSearch::lowestDb) * ThresholdSearch::stepsPerDb);
constexpr int startIndex = (int) ((ThresholdSearch::startDb - ThresholdSearch::lowestDb) * ThresholdSearch::stepsPerDb);
} // namespace

float ThresholdSearch::thresholdAt (int i) noexcept
{
    // Whole tenths divided once, so -23.5 is the float nearest -23.5 and not a sum's rounding.
    return (float) (i + (int) (lowestDb * stepsPerDb)) / (float) stepsPerDb;
}

std::optional<ThresholdSearch::Found> ThresholdSearch::find (float targetDb, const Measure& measure)
{
    Found best;
    bool anyTried = false;
    int runs = 0;
    // The miss (reduction less target) at grid point i; nothing when stopped.
    const auto missAt = [&] (int i) -> std::optional<double> {
        const float threshold = thresholdAt (i);
        const auto reduction = measure (threshold);
        ++runs;
        if (! reduction.has_value())
            return std::nullopt;
        // On a tie the later wins: out of reach, that is the end of the range.
        if (! anyTried || std::abs (*reduction - targetDb) <= std::abs (best.perHitGrDb - targetDb))
            best = { threshold, *reduction, 0 };
        anyTried = true;
        return (double) *reduction - targetDb;
    };
    const auto answer = [&] { return Found { best.thresholdDb, best.perHitGrDb, runs }; };
    const auto closeEnough = [] (double miss) { return std::abs (miss) <= closeEnoughDb; };

    int a = startIndex;
    auto missA = missAt (a);
    if (! missA.has_value())
        return std::nullopt;
    if (closeEnough (*missA))
        return answer();

    // Too little reduction: the target lies towards the lowest threshold.
    int b = *missA < 0.0 ? 0 : topIndex;
    auto missB = missAt (b);
    if (! missB.has_value())
        return std::nullopt;
    if (closeEnough (*missB) || (*missA < 0.0) == (*missB < 0.0))
        return answer();

    double fa = *missA, fb = *missB;
    int keptSide = 0; // -1: a was replaced last, +1: b was
    while (std::abs (b - a) > 1 && runs < maxRuns)
    {
        const double guess = a + fa * (b - a) / (fa - fb);
        const int x = std::clamp ((int) std::lround (guess), std::min (a, b) + 1, std::max (a, b) - 1);
        const auto missX = missAt (x);
        if (! missX.has_value())
            return std::nullopt;
        if (closeEnough (*missX))
            break;
        if ((*missX < 0.0) == (fa < 0.0))
        {
            a = x;
            fa = *missX;
            if (keptSide == -1)
                fb *= 0.5;
            keptSide = -1;
        }
        else
        {
            b = x;
            fb = *missX;
            if (keptSide == 1)
                fa *= 0.5;
            keptSide = 1;
        }
    }
    return answer();
}

} // namespace sv
