#pragma once

#include "AssistEngine.h"

namespace sv
{

/** The texts an assist pass sends: the page calls and the diagnostic lines. Numbers
    are written with a fixed number of decimals, a value that is not finite as 0. */
struct AssistReport
{
    static constexpr const char* failureScript = "if(window.SV&&SV.setAssist)SV.setAssist('idle');";
    static constexpr const char* abortedLine = "SOLVARIN ASSIST (Kelvane): run aborted";
    static constexpr const char* clampedLine = "SOLVARIN ASSIST (Kelvane): INPUT ran out of knob short of 0 VU";

    /** The page call that hands the proposal to the page. */
    static juce::String resultScript (const AssistEngine::Result&);

    /** The per-hit line, naming the depth (index into Mild, Moderate, Aggressive). */
    static juce::String perHitLine (const AssistEngine::Result&, int depth);

    /** Writes one line to the standard error stream and flushes it. */
    static void writeToStandardError (const juce::String& line);
};

} // namespace sv
