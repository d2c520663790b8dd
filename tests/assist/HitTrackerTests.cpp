/*
 * Table-driven test of sv::HitTracker. Each gain reduction series is stepped one value at a time
 * with its index, against a per-sample gate array, and the final hit count and the summed peak
 * values of the counted hits are compared with the table.
 */
#include "assist/HitTracker.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A gate value of 1 lets its sample count and 0 gates it out. peakSum adds the peaks of the
// counted hits, for example 3 + 1.6 = 4.6.
struct HitCase
{
    const char* name;
    std::vector<float> reductionDb;
    std::vector<std::uint8_t> gate;
    int hits;
    double peakSum;
};

// Every case opens with a hit from 0 to 3 dB that falls to 1 dB, leaving a valley at 1 dB
// from which the case's own movement starts.
const HitCase hitCases[] = {
    { "rise of 0.4 dB, then fall", { 0, 3, 1, 1.2f, 1.4f, 1.0f, 0.2f }, { 1, 1, 1, 1, 1, 1, 1 }, 1, 3.0 },
    { "rise of 0.6 dB, fall of 1.2 dB", { 0, 3, 1, 1.3f, 1.6f, 1.2f, 0.4f }, { 1, 1, 1, 1, 1, 1, 1 }, 2, 4.6 },
    { "the same with its peak gated out", { 0, 3, 1, 1.3f, 1.6f, 1.2f, 0.4f }, { 1, 1, 1, 1, 0, 1, 1 }, 1, 3.0 },
    { "rise of 0.6 dB, fall of 0.8 dB: open at the end", { 0, 3, 1, 1.6f, 0.8f, 0.8f }, { 1, 1, 1, 1, 1, 1 }, 1, 3.0 },
    { "first hit's peak gated out", { 0, 3, 1 }, { 1, 0, 1 }, 0, 0.0 },
    { "dip within a slow rise", { 0, 3, 1, 1.3f, 1.2f, 1.6f, 0.5f }, { 1, 1, 1, 1, 1, 1, 1 }, 2, 4.6 },
    { "fall of less than 1 dB below a peak keeps the hit", { 0, 3, 2.2f, 3.5f, 2.4f }, { 1, 1, 1, 1, 1 }, 1, 3.5 },
};
} // namespace

TEST (HitTracker, CountsRisesAndFallsFromTable)
{
    for (const auto& c : hitCases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_EQ (c.gate.size(), c.reductionDb.size());
        // The tracker is given the gate's data pointer and step receives the index k, so the gate
        // must be as long as the series, as asserted just above.
        sv::HitTracker tracker (c.gate.data());
        for (size_t k = 0; k < c.reductionDb.size(); ++k)
            tracker.step (c.reductionDb[k], (int) k);
        EXPECT_EQ (tracker.hits(), c.hits);
        EXPECT_NEAR (tracker.peakSum(), c.peakSum, 1e-5);
    }
}
