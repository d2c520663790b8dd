/*
 * Checks the JavaScript snippets that sv::PageCalls builds for the control page. Each snippet
 * first tests that window.SV and the named function exist, so a page without them ignores it.
 */
#include "assist/AssistResults.h"
#include "editor/PageCalls.h"

#include <gtest/gtest.h>

#include <limits>

// Each number is written with two decimals. 0.125 is exact in float, so it is a true tie, and it
// rounds to 0.13, while -0.125 rounds to -0.13. NaN or infinity in any field becomes 0.00.
TEST (PageCalls, AssistResultWritesTwoDecimalsRoundedAwayFromZeroAndZeroForNonFinite)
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
        EXPECT_EQ (sv::PageCalls::assistResult (c.result), c.script);
    }
}

// The reason reaches the page as a script string literal, whatever it holds.
TEST (PageCalls, AssistFailedCarriesTheReasonAsAStringLiteral)
{
    EXPECT_EQ (sv::PageCalls::assistFailed ("no audio arrived"),
               "if(window.SV&&SV.setAssist)SV.setAssist('idle',\"no audio arrived\");");
    EXPECT_EQ (sv::PageCalls::assistFailed ("a \"quoted\" \\ reason\n"),
               "if(window.SV&&SV.setAssist)SV.setAssist('idle',\"a \\\"quoted\\\" \\\\ reason\\n\");");
}

