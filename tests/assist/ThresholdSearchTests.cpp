/*
 * Drives ThresholdSearch::find with made-up reduction curves, passed in as Measure callbacks that
 * log every threshold asked. The tests check that found results land within closeEnoughDb of the
 * target, on the 0.1 dB grid, inside the range, and within maxRuns, with no threshold measured
 * twice. They also cover targets out of reach, a curve that jumps over the target, and a
 * measurement that stops the search.
 */
#include "assist/ThresholdSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
using Search = sv::ThresholdSearch;

/** A measurement that records the thresholds it was asked for. */
struct Recorded
{
    std::function<float (float)> reductionAt;
    // Because this is a set, a repeated threshold is stored once, so comparing runs with its size
    // shows that no threshold was measured twice.
    std::set<float> asked;

    // The lambda captures this, so the Recorded must outlive the search that calls it.
    Search::Measure measure()
    {
        return [this] (float threshold) -> std::optional<float> {
            asked.insert (threshold);
            return reductionAt (threshold);
        };
    }
};

// A value counts as on the grid if ten times it is within 1e-4 of a whole number. For example,
// -23.5 gives exactly -235.
bool onGrid (float threshold) { return std::abs (threshold * 10.0f - std::round (threshold * 10.0f)) < 1e-4f; }
} // namespace

TEST (ThresholdSearch, FindsTheTargetOnTheGridWithinAFewRuns)
{
    // In the first case 0.25 * (-6 - t) = 3 solves to t = -18, so the target sits on the grid.
    const struct
    {
        const char* name;
        std::function<float (float)> reductionAt;
        float target;
    } cases[] = {
        { "straight, target at -18", [] (float t) { return 0.25f * (-6.0f - t); }, 3.0f },
        { "straight, steep", [] (float t) { return 0.9f * (-10.0f - t); }, 2.0f },
        { "knee-like curve", [] (float t) { return t > -12.0f ? 0.0f : 0.02f * (t + 12.0f) * (t + 12.0f); }, 6.0f },
        { "convex towards the top", [] (float t) { return 12.0f * std::exp (0.08f * (-t - 40.0f)) ; }, 4.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Recorded recorded { c.reductionAt, {} };
        const auto found = Search::find (c.target, recorded.measure());
        ASSERT_TRUE (found.has_value());
        EXPECT_NEAR (found->perHitGrDb, c.target, Search::closeEnoughDb);
        // The reported reduction must be exactly the curve's value at the found threshold, a
        // measured value and not an interpolated one.
        EXPECT_EQ (found->perHitGrDb, c.reductionAt (found->thresholdDb));
        EXPECT_TRUE (onGrid (found->thresholdDb)) << found->thresholdDb;
        EXPECT_LE (found->runs, Search::maxRuns);
        EXPECT_EQ (found->runs, (int) recorded.asked.size());
        for (const float t : recorded.asked)
            EXPECT_TRUE (t >= Search::lowestDb && t <= Search::highestDb && onGrid (t)) << t;
    }
}

TEST (ThresholdSearch, OutOfReachGivesTheNearestEndOfTheRange)
{
    // At thresholdAt(0) = -48 the first curve gives only 0.9 dB, and the second gives at least 10
    // dB at every threshold up to 0. Neither can reach 4 dB.
    const struct
    {
        const char* name;
        std::function<float (float)> reductionAt;
        float nearest;
    } cases[] = {
        { "too little even at the bottom", [] (float t) { return 0.05f * (-30.0f - t); }, Search::lowestDb },
        { "too much even at the top", [] (float t) { return 10.0f - 0.1f * t; }, Search::highestDb },
        { "no reduction at all", [] (float) { return 0.0f; }, Search::lowestDb },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Recorded recorded { c.reductionAt, {} };
        const auto found = Search::find (4.0f, recorded.measure());
        ASSERT_TRUE (found.has_value());
        EXPECT_EQ (found->thresholdDb, c.nearest);
        // An unreachable target costs exactly two measurements.
        EXPECT_EQ (found->runs, 2);
    }
}

// A response with a jump over the target: no threshold meets it, and the answer is the
// nearest one on either side of the jump.
TEST (ThresholdSearch, JumpOverTheTargetEndsNextToTheJump)
{
    // The curve is at least 5 dB below -25.05 and at most 3 dB above it, so 4 dB is never met. The
    // grid points on either side give 5.01 at -25.1 and 2.99 at -25.0.
    Recorded recorded { [] (float t) { return t < -25.05f ? 5.0f + 0.2f * (-25.05f - t) : 3.0f - 0.2f * (t + 25.05f); }, {} };
    const auto found = Search::find (4.0f, recorded.measure());
    ASSERT_TRUE (found.has_value());
    EXPECT_TRUE (std::abs (found->thresholdDb - -25.1f) < 1e-4f || std::abs (found->thresholdDb - -25.0f) < 1e-4f)
        << found->thresholdDb;
    EXPECT_LE (found->runs, Search::maxRuns);
}

TEST (ThresholdSearch, StoppedMeasurementStopsTheSearch)
{
    for (const int stopAt : { 1, 2, 3 })
    {
        SCOPED_TRACE (stopAt);
        int calls = 0;
        // The stopAt-th call returns nothing, which must end the search with no result.
        const auto found = Search::find (4.0f, [&] (float t) -> std::optional<float> {
            if (++calls == stopAt)
                return std::nullopt;
            return 0.3f * (-10.0f - t);
        });
        EXPECT_FALSE (found.has_value());
        // No call may follow the one that returned nothing.
        EXPECT_EQ (calls, stopAt);
    }
}

TEST (ThresholdSearch, GridPointsAreWholeTenths)
{
    // Grid point i is -48 + 0.1 i. For example, 245 gives -23.5 and 480 gives 0.
    EXPECT_EQ (Search::thresholdAt (0), -48.0f);
    EXPECT_EQ (Search::thresholdAt (300), -18.0f);
    EXPECT_EQ (Search::thresholdAt (245), -23.5f);
    EXPECT_EQ (Search::thresholdAt (480), 0.0f);
}
