/*
 * Builds the text lines an assist pass reports: the failure reasons, with levels turned into
 * decibels, and the per-hit or out-of-reach result lines, each behind a shared prefix. Numbers go
 * through PageValue::fixed with a fixed count of decimals, and writeToStandardError prints one
 * finished line.
 */
#include "AssistReport.h"
#include "editor/PageValue.h"
#include "params/ParameterSpec.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace sv
{
namespace
{
const char* depthName (int depth) noexcept
{
    const auto& depths = sv::spec (sv::Param::assistDepth).choices;
    // A depth outside the choices yields an empty name, so the line still forms.
    return depth >= 0 && depth < depths.size ? depths.names[depth] : "";
}

constexpr const char* prefix = "SOLVARIN ASSIST (Kelvane): ";
} // namespace

juce::String AssistReport::tooShortReason (double seconds, double neededSeconds)
{
    return "too short: " + PageValue::fixed (seconds, 1) + " s of audio, " + PageValue::fixed (neededSeconds, 1) + " s needed";
}

juce::String AssistReport::clippedReason (float peak, float limit)
{
    // The magnitude is converted with 20·log10: a peak of 0.5 reads -6.02, and the 1e-6 floor
    // turns silence into -120.00 rather than minus infinity.
    const auto dbfs = [] (float x) { return PageValue::fixed (20.0 * std::log10 (std::max ((double) std::abs (x), 1e-6)), 2); };
    return "clipped input: peak " + dbfs (peak) + " dBFS (limit " + dbfs (limit) + ")";
}

juce::String AssistReport::tooQuietReason (double meanSquare, double neededDb)
{
    // A mean square is a power, so it takes 10·log10: 0.01 reads -20.0, and the 1e-12 floor gives
    // -120.0. neededDb is rounded to whole dB.
    return "too quiet: " + PageValue::fixed (10.0 * std::log10 (std::max (meanSquare, 1e-12)), 1) + " dB average level, needs "
         + juce::String (juce::roundToInt (neededDb));
}

juce::String AssistReport::reasonLine (const juce::String& reason)
{
    return prefix + reason;
}

juce::String AssistReport::perHitLine (const AssistEngine::Result& r, int depth)
{
    // The target comes from AssistEngine::targetDb for the depth, and r.offTarget chooses the
    // closing words.
    return prefix + PageValue::fixed (r.perHitGrDb, 1) + " dB per-hit GR at 0 VU into " + PageValue::fixed (r.thresholdDb, 1) + " ("
         + depthName (depth) + " target " + juce::String (AssistEngine::targetDb (depth))
         + juce::String::fromUTF8 (r.offTarget ? " \xe2\x80\x94 off target)" : " \xe2\x80\x94 on target)");
}

juce::String AssistReport::outOfReachLine (const AssistEngine::Result& r, int depth)
{
    return prefix + juce::String ("THRESH ran out of knob short of the ") + depthName (depth) + " target; nearest "
         + PageValue::fixed (r.thresholdDb, 1);
}

void AssistReport::writeToStandardError (const juce::String& line)
{
    // Each line is flushed at once, so lines already written still show if the process ends early.
    std::cerr << line.toStdString() << '\n' << std::flush;
}

} // namespace sv
