/*
 * Checks the exact text that sv::AssistReport builds: the per-hit verdict line, the out-of-reach
 * line, the failure reasons with their formatted numbers, the prefixed reason line, and the
 * newline-terminated output on standard error. Expected strings containing the em dash are built
 * from UTF-8 so that they compare equal to the report's output.
 */
#include "AssistResults.h"
#include "assist/AssistReport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace
{
// Plain literals would not be read as UTF-8, so the em dash bytes must go through fromUTF8 to
// compare equal.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (AssistReport, PerHitLineNamesThresholdDepthTargetAndVerdict)
{
    const struct
    {
        // Depth 0, 1 and 2 give Mild, Moderate and Aggressive with targets 2, 4 and 6. Depth 7
        // prints an empty name but still target 4. Gain reduction is shown to one decimal: 4.25
        // rounds up to 4.3, and 4.35f, stored just below 4.35, also shows 4.3.
        float perHitGrDb, thresholdDb;
        int depth;
        const char* line;
    } cases[] = {
        { 4.25f, -23.5f, 1, "SOLVARIN ASSIST (Kelvane): 4.3 dB per-hit GR at 0 VU into -23.5 (Moderate target 4 \xe2\x80\x94 on target)" },
        { 4.35f, -18.0f, 1, "SOLVARIN ASSIST (Kelvane): 4.3 dB per-hit GR at 0 VU into -18.0 (Moderate target 4 \xe2\x80\x94 off target)" },
        { 0.0f, -48.0f, 0, "SOLVARIN ASSIST (Kelvane): 0.0 dB per-hit GR at 0 VU into -48.0 (Mild target 2 \xe2\x80\x94 off target)" },
        { 6.2f, -0.1f, 2, "SOLVARIN ASSIST (Kelvane): 6.2 dB per-hit GR at 0 VU into -0.1 (Aggressive target 6 \xe2\x80\x94 on target)" },
        { 4.0f, 0.0f, 7, "SOLVARIN ASSIST (Kelvane): 4.0 dB per-hit GR at 0 VU into 0.0 ( target 4 \xe2\x80\x94 on target)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        auto r = resultWith (0.0f, 0.0f, c.thresholdDb);
        r.perHitGrDb = c.perHitGrDb;
        // The verdict is computed by the engine's own rule, so 4.25 at depth 1 is on target and
        // 4.35 is off.
        r.offTarget = sv::AssistEngine::isOffTarget (c.perHitGrDb, c.depth);
        EXPECT_EQ (sv::AssistReport::perHitLine (r, c.depth), utf8 (c.line));
    }
}

TEST (AssistReport, OutOfReachLineNamesTheDepthAndTheNearestThreshold)
{
    EXPECT_EQ (sv::AssistReport::outOfReachLine (resultWith (0.0f, 0.0f, -48.0f), 2),
               "SOLVARIN ASSIST (Kelvane): THRESH ran out of knob short of the Aggressive target; nearest -48.0");
    EXPECT_EQ (sv::AssistReport::outOfReachLine (resultWith (0.0f, 0.0f, 0.0f), 0),
               "SOLVARIN ASSIST (Kelvane): THRESH ran out of knob short of the Mild target; nearest 0.0");
}

TEST (AssistReport, FailureReasonsSayWhatWasFound)
{
    const struct
    {
        juce::String reason;
        const char* text;
    } cases[] = {
        { sv::AssistReport::noAudioReason, "no audio arrived" },
        { sv::AssistReport::tooShortReason (0.9, 1.0), "too short: 0.9 s of audio, 1.0 s needed" },
        { sv::AssistReport::clippedReason (1.0f, 0.999f), "clipped input: peak 0.00 dBFS (limit -0.01)" },
        { sv::AssistReport::clippedReason (-1.4125f, 0.999f), "clipped input: peak 3.00 dBFS (limit -0.01)" },
        { sv::AssistReport::tooQuietReason (1e-6, -50.0), "too quiet: -60.0 dB average level, needs -50" },
        { sv::AssistReport::tooQuietReason (0.0, -50.0), "too quiet: -120.0 dB average level, needs -50" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.reason, c.text);
}

TEST (AssistReport, ReasonLineFollowsThePrefix)
{
    EXPECT_EQ (sv::AssistReport::reasonLine ("no audio arrived"), "SOLVARIN ASSIST (Kelvane): no audio arrived");
}

TEST (AssistReport, WritesEachLineToStandardErrorWithANewline)
{
    std::ostringstream captured;
    // Redirects std::cerr into the string stream and restores the original buffer before any
    // assertion, so a failure cannot leave cerr pointing at a local.
    auto* const original = std::cerr.rdbuf (captured.rdbuf());
    sv::AssistReport::writeToStandardError (sv::AssistReport::abortedLine);
    sv::AssistReport::writeToStandardError (utf8 ("SOLVARIN ASSIST (Kelvane): 4.0 dB \xe2\x80\x94 on target)"));
    std::cerr.rdbuf (original);
    EXPECT_EQ (captured.str(), "SOLVARIN ASSIST (Kelvane): run aborted\n"
                               "SOLVARIN ASSIST (Kelvane): 4.0 dB \xe2\x80\x94 on target)\n");
}
