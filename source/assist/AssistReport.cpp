#include "AssistReport.h"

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
    static constexpr const char* names[] = { "Mild", "Moderate", "Aggressive" };
    return depth >= 0 && depth < 3 ? names[depth] : "";
}
} // namespace

juce::String AssistReport::resultScript (const AssistEngine::Result& r)
{
    const auto threshold = fixed (r.thresholdDb, 2);
    return "if(window.SV&&SV.assistResult)SV.assistResult({inputGain:" + fixed (r.inputGainDb, 2)
         + ",threshold:" + threshold + ",'comp.threshold':" + threshold
         + ",outputGain:" + fixed (r.outputGainDb, 2) + "});";
}

juce::String AssistReport::perHitLine (const AssistEngine::Result& r, int depth)
{
    return "SOLVARIN ASSIST (Kelvane): " + fixed (r.perHitGrDb, 1) + " dB per-hit GR at 0 VU into -18 ("
         + depthName (depth) + " target " + juce::String (AssistEngine::targetDb (depth))
         + juce::String::fromUTF8 (r.offTarget ? " \xe2\x80\x94 off target)" : " \xe2\x80\x94 on target)");
}

void AssistReport::writeToStandardError (const juce::String& line)
{
    std::cerr << line.toStdString() << '\n' << std::flush;
}

} // namespace sv
