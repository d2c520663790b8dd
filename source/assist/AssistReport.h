#pragma once

#include "AssistEngine.h"

namespace sv
{

/** The diagnostic lines of an assist pass and the reasons a pass fails (its page calls
    are PageCalls'). Numbers are written with a fixed number of decimals, a value that is
    not finite as 0. */
struct AssistReport
{
    static constexpr const char* abortedLine = "SOLVARIN ASSIST (Kelvane): run aborted";
    static constexpr const char* clampedLine = "SOLVARIN ASSIST (Kelvane): INPUT ran out of knob short of 0 VU";

    /** Why a pass failed, in words the page shows and the line after abortedLine carries. */
    static constexpr const char* noAudioReason = "no audio arrived";
    static constexpr const char* noMemoryReason = "not enough memory to analyse";
    static constexpr const char* noThreadReason = "the analysis could not start";
    static juce::String tooShortReason (double seconds, double neededSeconds);
    static juce::String clippedReason (float peak, float limit);
    static juce::String tooQuietReason (double meanSquare, double neededDb);

    /** The line that follows abortedLine. */
    static juce::String reasonLine (const juce::String& reason);

    /** The per-hit line, naming the proposed threshold and the depth (index into Mild,
        Moderate, Aggressive). */
    static juce::String perHitLine (const AssistEngine::Result&, int depth);

    /** The line for a proposal whose depth target no threshold in range reaches. */
    static juce::String outOfReachLine (const AssistEngine::Result&, int depth);

    /** Writes one line to the standard error stream and flushes it. */
    static void writeToStandardError (const juce::String& line);
};

} // namespace sv
