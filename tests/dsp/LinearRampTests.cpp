/*
 * Tests of sv::LinearRamp, always set up in the same order (ramp length, then a current value,
 * then a target) and read through next(). They check four things: the ramp moves in equal steps
 * and ends exactly on the target; a zero length jumps at once; a target within rounding of the
 * present one is ignored; and a new target set mid-ramp starts from the value already reached.
 */
#include "dsp/LinearRamp.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Each call to next() advances the ramp, so the vector holds successive values in order.
std::vector<float> nextValues (sv::LinearRamp& ramp, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back (ramp.next());
    return values;
}
} // namespace

TEST (LinearRamp, MovesInEqualStepsAndLandsExactlyOnTheTarget)
{
    // Each expected list is one value longer than the ramp, so the last entry checks that the ramp
    // holds at the target once it arrives. For example, 1 to 2 in four steps moves by 0.25.
    const struct { const char* what; int length; float from, to; std::vector<float> expected; } cases[] = {
        { "four steps up", 4, 1.0f, 2.0f, { 1.25f, 1.5f, 1.75f, 2.0f, 2.0f } },
        { "three steps, inexact step", 3, 0.0f, 1.0f, { 1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 1.0f } },
        { "no ramp length jumps", 0, 0.5f, 0.25f, { 0.25f, 0.25f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        sv::LinearRamp ramp;
        ramp.setRampLength (c.length);
        ramp.setCurrentAndTarget (c.from);
        ramp.setTarget (c.to);
        const auto values = nextValues (ramp, (int) c.expected.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ (values[i], c.expected[i]) << i;
        // Exact equality here, unlike the loop above: summing three steps of one third must still
        // land on 1.0 itself.
        EXPECT_EQ (values.back(), c.to) << "the last value is the target itself";
    }
}

TEST (LinearRamp, IgnoresTargetsWithinARoundingErrorOfThePresentOne)
{
    // The pairs sit on either side of float resolution: one step at 1.0 is about 1.19e-7, and the
    // smallest normal float is about 1.18e-38.
    const struct { float target, next; bool ramps; } cases[] = {
        { 1.0f, 1.0f + 1e-7f, false },        // within 2^-23 of the larger magnitude
        { 1.0f, 1.0f + 1e-6f, true },
        { 0.0f, 1e-39f, false },              // within the smallest normal float
        { 0.0f, 1e-30f, true },
        { 1.0f, std::numeric_limits<float>::infinity(), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.next);
        sv::LinearRamp ramp;
        ramp.setRampLength (100);
        ramp.setCurrentAndTarget (c.target);
        ramp.setTarget (c.next);
        EXPECT_EQ (ramp.isRamping(), c.ramps);
        // An ignored target leaves getTarget() reporting the old one.
        EXPECT_EQ (ramp.getTarget(), c.ramps ? c.next : c.target);
    }
}

TEST (LinearRamp, ANewTargetStartsFromWhereTheRampIs)
{
    sv::LinearRamp ramp;
    ramp.setRampLength (4);
    ramp.setCurrentAndTarget (0.0f);
    ramp.setTarget (4.0f);
    nextValues (ramp, 2); // now at 2
    ramp.setTarget (0.0f);
    const auto values = nextValues (ramp, 4);
    // From 2, the new ramp to 0 takes four steps of -0.5: 1.5, 1.0, 0.5, 0.0.
    EXPECT_FLOAT_EQ (values[0], 1.5f);
    EXPECT_FLOAT_EQ (values[3], 0.0f);
}
