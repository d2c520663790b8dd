/*
 * Tests of sv::OutputGuard::Scope, which checks its buffer when the scope ends. A NaN, an infinity
 * or a sample whose magnitude exceeds 1000 must zero the whole buffer, add one to the trip counter
 * and run the action once. A buffer within range, or an empty one, is left exactly as it was. The
 * check must also run when the scope is left by an exception.
 */
#include "dsp/OutputGuard.h"

#include <gtest/gtest.h>
#include <limits>

TEST (OutputGuard, TripsOnNonFiniteOrRunawaySamplesOnly)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The bound is inclusive: ±1000.0 passes and ±1000.5 trips. The positions cover the first and
    // last samples and both channels.
    const struct { const char* what; int channel, sample; float value; bool trips; } cases[] = {
        { "1000.5 as channel 1's last sample", 1, 63, 1000.5f, true },
        { "exactly 1000.0", 0, 10, 1000.0f, false },
        { "exactly -1000.0", 1, 10, -1000.0f, false },
        { "-1000.5", 0, 5, -1000.5f, true },
        { "NaN in the first sample", 0, 0, nan, true },
        { "negative infinity", 1, 30, -inf, true },
        { "largest float", 0, 1, std::numeric_limits<float>::max(), true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioBuffer<float> buffer (2, 64);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                buffer.setSample (ch, i, 0.25f);
        buffer.setSample (c.channel, c.sample, c.value);
        // A copy taken before the check, to show that a buffer which does not trip is left bit for
        // bit unchanged.
        const juce::AudioBuffer<float> before (buffer);

        std::atomic<int> trips { 0 };
        int actions = 0;
        {
            // The inner braces end the scope at once, so the check has run before the assertions
            // below.
            const sv::OutputGuard::Scope guard (trips, buffer, [&] { ++actions; });
        }

        EXPECT_EQ (trips.load(), c.trips ? 1 : 0);
        EXPECT_EQ (actions, c.trips ? 1 : 0);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
            {
                // A trip clears every sample of both channels, not only the offending one.
                const float expected = c.trips ? 0.0f : before.getSample (ch, i);
                ASSERT_EQ (buffer.getSample (ch, i), expected) << ch << ", " << i;
            }
    }
}

TEST (OutputGuard, EmptyBuffersNeverTrip)
{
    // Buffers with no samples, no channels, or neither.
    for (const auto& shape : { std::pair { 0, 0 }, std::pair { 2, 0 }, std::pair { 0, 64 } })
    {
        juce::AudioBuffer<float> buffer (shape.first, shape.second);
        std::atomic<int> trips { 0 };
        {
            const sv::OutputGuard::Scope guard (trips, buffer, [] {});
        }
        EXPECT_EQ (trips.load(), 0);
    }
}

TEST (OutputGuard, ChecksAlsoWhenTheScopeIsLeftByAnException)
{
    juce::AudioBuffer<float> buffer (1, 8);
    buffer.clear();
    std::atomic<int> trips { 0 };
    try
    {
        // The guard exists before the bad sample is written, so only the check at the end of the
        // scope can catch it, and here that end comes from the exception unwinding the stack.
        const sv::OutputGuard::Scope guard (trips, buffer, [] {});
        buffer.setSample (0, 3, std::numeric_limits<float>::infinity());
        throw std::runtime_error ("processing failed");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ (trips.load(), 1);
    EXPECT_EQ (buffer.getSample (0, 3), 0.0f);
}
