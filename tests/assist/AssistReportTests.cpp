#include "assist/AssistReport.h"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <sstream>

namespace
{
sv::AssistEngine::Result resultWith (float inputGainDb, float outputGainDb, float thresholdDb = -18.0f)
{
    sv::AssistEngine::Result r;
    r.inputGainDb = inputGainDb;
    r.outputGainDb = outputGainDb;
    r.thresholdDb = thresholdDb;
    return r;
}

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (AssistReport, ResultScriptWritesTwoDecimalsAndZeroForNonFinite)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        sv::AssistEngine::Result result;
        const char* script;
    } cases[] = {
        { "plain", resultWith (-3.2f, 1.25f),
          "if(window.SV&&SV.assistResult)SV.assistResult({inputGain:-3.20,threshold:-18.00,'comp.threshold':-18.00,outputGain:1.25});" },
        { "clamped input", resultWith (24.0f, 0.0f),
          "if(window.SV&&SV.assistResult)SV.assistResult({inputGain:24.00,threshold:-18.00,'comp.threshold':-18.00,outputGain:0.00});" },
        { "ties round away from zero", resultWith (0.125f, -0.125f),
          "if(window.SV&&SV.assistResult)SV.assistResult({inputGain:0.13,threshold:-18.00,'comp.threshold':-18.00,outputGain:-0.13});" },
        { "not finite", resultWith (nan, -inf, inf),
          "if(window.SV&&SV.assistResult)SV.assistResult({inputGain:0.00,threshold:0.00,'comp.threshold':0.00,outputGain:0.00});" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (sv::AssistReport::resultScript (c.result), c.script);
    }
}

TEST (AssistReport, PerHitLineNamesDepthTargetAndVerdict)
{
    const struct
    {
        float perHitGrDb;
        int depth;
        const char* line;
    } cases[] = {
        { 4.25f, 1, "SOLVARIN ASSIST (Kelvane): 4.3 dB per-hit GR at 0 VU into -18 (Moderate target 4 \xe2\x80\x94 on target)" },
        { 4.35f, 1, "SOLVARIN ASSIST (Kelvane): 4.3 dB per-hit GR at 0 VU into -18 (Moderate target 4 \xe2\x80\x94 off target)" },
        { 0.0f, 0, "SOLVARIN ASSIST (Kelvane): 0.0 dB per-hit GR at 0 VU into -18 (Mild target 2 \xe2\x80\x94 off target)" },
        { 6.2f, 2, "SOLVARIN ASSIST (Kelvane): 6.2 dB per-hit GR at 0 VU into -18 (Aggressive target 6 \xe2\x80\x94 on target)" },
        { 4.0f, 7, "SOLVARIN ASSIST (Kelvane): 4.0 dB per-hit GR at 0 VU into -18 ( target 4 \xe2\x80\x94 on target)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        auto r = resultWith (0.0f, 0.0f);
        r.perHitGrDb = c.perHitGrDb;
        r.offTarget = sv::AssistEngine::isOffTarget (c.perHitGrDb, c.depth);
        EXPECT_EQ (sv::AssistReport::perHitLine (r, c.depth), utf8 (c.line));
    }
}

TEST (AssistReport, WritesEachLineToStandardErrorWithANewline)
{
    std::ostringstream captured;
    auto* const original = std::cerr.rdbuf (captured.rdbuf());
    sv::AssistReport::writeToStandardError (sv::AssistReport::abortedLine);
    sv::AssistReport::writeToStandardError (utf8 ("SOLVARIN ASSIST (Kelvane): 4.0 dB \xe2\x80\x94 on target)"));
    std::cerr.rdbuf (original);
    EXPECT_EQ (captured.str(), "SOLVARIN ASSIST (Kelvane): run aborted\n"
                               "SOLVARIN ASSIST (Kelvane): 4.0 dB \xe2\x80\x94 on target)\n");
}
