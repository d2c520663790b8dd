#include "AssistReport.h"
#include "params/ParameterSpec.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace sv
{
namespace
{
/** Fixed notation rounded half away from zero; the framework's own conversion rounds
    exact ties to even (4.25 would read 4.2). Scaling in long double is exact for the
    one or two decimals used here. */
juce::String fixed (double value, int decimals)
{
    const auto scale = (long long) std::pow (10.0, decimals);
    const long long units = std::isfinite (value) ? std::llround ((long double) value * (long double) scale) : 0;
    const long long magnitude = units < 0 ? -units : units;
    const auto fraction = juce::String (magnitude % scale).paddedLeft ('0', decimals);
    return (units < 0 ? "-" : "") + juce::String (magnitude / scale) + "." + fraction;
}

const char* depthName (int depth) noexcept
{
    const auto& depths = sv::spec (sv::Param::assistDepth).choices;
    return depth >= 0 && depth < depths.size ? depths.names[depth] : "";
}

constexpr const char* prefix = "SOLVARIN ASSIST (Kelvane): ";
} // namespace

juce::String AssistReport::tooShortReason (double seconds, double neededSeconds)
{
    return "too short: " + fixed (seconds, 1) + " s of audio, " + fixed (neededSeconds, 1) + " s needed";
}

juce::String AssistReport::clippedReason (float peak, float limit)
{
    const auto dbfs = [] (float x) { return fixed (20.0 * std::log10 (std::max ((double) std::abs (x), 1e-6)), 2); };
    return "clipped input: peak " + dbfs (peak) + " dBFS (limit " + dbfs (limit) + ")";
}

juce::String AssistReport::tooQuietReason (double meanSquare, double neededDb)
{
    return "too quiet: " + fixed (10.0 * std::log10 (std::max (meanSquare, 1e-12)), 1) + " dB average level, needs "
         + juce::String (juce::roundToInt (neededDb));
}

juce::String AssistReport::failureScript (const juce::String& reason)
{
    return "if(window.SV&&SV.setAssist)SV.setAssist('idle'," + juce::JSON::toString (reason) + ");";
}

juce::String AssistReport::reasonLine (const juce::String& reason)
{
    return prefix + reason;
}

juce::String AssistReport::resultScript (const AssistEngine::Result& r)
{
    const auto threshold = fixed (r.thresholdDb, 2);
    return "if(window.SV&&SV.assistResult)SV.assistResult({inputGain:" + fixed (r.inputGainDb, 2)
         + ",threshold:" + threshold + ",'comp.threshold':" + threshold
         + ",outputGain:" + fixed (r.outputGainDb, 2) + "});";
}

juce::String AssistReport::perHitLine (const AssistEngine::Result& r, int depth)
{
    return prefix + fixed (r.perHitGrDb, 1) + " dB per-hit GR at 0 VU into " + fixed (r.thresholdDb, 1) + " ("
         + depthName (depth) + " target " + juce::String (AssistEngine::targetDb (depth))
         + juce::String::fromUTF8 (r.offTarget ? " \xe2\x80\x94 off target)" : " \xe2\x80\x94 on target)");
}

juce::String AssistReport::outOfReachLine (const AssistEngine::Result& r, int depth)
{
    return prefix + juce::String ("THRESH ran out of knob short of the ") + depthName (depth) + " target; nearest "
         + fixed (r.thresholdDb, 1);
}

void AssistReport::writeToStandardError (const juce::String& line)
{
    std::cerr << line.toStdString() << '\n' << std::flush;
}

} // namespace sv
