/*
 * Builds the scripts the editor runs in its web page. Each function returns one JavaScript snippet
 * that calls into window.SV only when the page has installed that entry point. Numbers go through
 * PageValue::fixed, so the same value always gives the same text. meters() puts the VU and
 * reduction readings and any level-history frames into one script. hook() is the one call that
 * makes the page talk back: it routes SV.onParam and SV.onGesture into emitEvent on paramEvent.
 */
#include "PageCalls.h"
#include "PageValue.h"

#include <cmath>

namespace sv
{
namespace
{
// A sine's peak is this far above its VU level.
constexpr double sineVuOffsetDb = 3.0103;
// The history's floor: silence is sent as this level.
constexpr float historyFloorDb = -120.0f;

// Silence, and any gain at or below the floor's, reads as -120. An infinite result is also sent as
// the floor, so the history never carries a non-finite number.
double historyDb (float linear)
{
    const auto db = juce::Decibels::gainToDecibels (linear, historyFloorDb);
    return std::isfinite (db) ? (double) db : (double) historyFloorDb;
}
} // namespace

juce::String PageCalls::hook()
{
    // The event name goes in single quotes; the rest of the call is appended by the two handlers.
    const juce::String emit = "window.__JUCE__.backend.emitEvent('" + juce::String (paramEvent) + "',";
    return "if(window.SV&&window.__JUCE__&&window.__JUCE__.backend){"
           "window.SV.onParam=function(b,v){" + emit + "{bind:b,value:v});};"
           "window.SV.onGesture=function(b,g){" + emit + "{bind:b,gesture:g});};}";
}

juce::String PageCalls::layout (const std::string& json)
{
    return "if(window.SV&&SV.setLayout)SV.setLayout(" + juce::String (json) + ");";
}

juce::String PageCalls::values (const std::vector<PageParams::Value>& values)
{
    if (values.empty())
        return {};
    juce::String text = "if(window.SV){";
    for (const auto& v : values)
        text << "SV.setParam('" << v.bind << "'," << v.literal << ");";
    return text + "}";
}

juce::String PageCalls::meters (float inDb, float outDb, float grDb, double vuRefDb, const std::vector<LevelFrame>& frames)
{
    // Level relative to the 0 VU reference, plus the sine offset. For example, -18 dBFS against a
    // -18 reference gives 3.0103, sent as "3.0". The float cast rounds to float precision before
    // formatting.
    const auto vu = [vuRefDb] (float levelDb) { return (double) (float) ((double) levelDb - vuRefDb + sineVuOffsetDb); };
    // Reduction is sent as a magnitude: -4.256 dB becomes "4.26".
    juce::String text = "if(window.SV){SV.setVU(" + PageValue::fixed (vu (inDb), 1) + "," + PageValue::fixed (vu (outDb), 1)
                      + ");SV.setGR(" + PageValue::fixed (std::abs ((double) grDb), 2) + ");";
    if (frames.empty())
        return text + "}";
    juce::StringArray triples;
    // Each frame adds three numbers. Reduction is the negated gain level, clipped at zero: a gain
    // of 0.5 (about -6.02 dB) gives "6.0", and any gain above 1 gives 0.
    for (const auto& f : frames)
        triples.add (PageValue::fixed (historyDb (f.inPeak), 1) + "," + PageValue::fixed (historyDb (f.outPeak), 1) + ","
                     + PageValue::fixed (std::max (0.0, -historyDb (f.gain)), 1));
    // addHistory is checked on its own, so a page without it still receives the VU and reduction
    // values.
    return text + "if(SV.addHistory)SV.addHistory([" + triples.joinIntoString (",") + "]);}";
}

juce::String PageCalls::sizes (int percent, const std::vector<int>& fitting)
{
    juce::StringArray sizes;
    for (const auto choice : fitting)
        sizes.add (juce::String (choice));
    return "if(window.SV&&SV.setParam){SV.setParam('ui.fits',[" + sizes.joinIntoString (",") + "]);SV.setParam('ui.size',"
         + juce::String (percent) + ");}";
}

juce::String PageCalls::manualNotice (ManualOpener::Outcome outcome)
{
    // Every outcome other than noViewer is reported as 'missing'.
    const auto* reason = outcome == ManualOpener::Outcome::noViewer ? "noViewer" : "missing";
    return juce::String ("if(window.SV&&SV.manualNotice)SV.manualNotice('") + reason + "');";
}

juce::String PageCalls::assistFailed (const juce::String& reason)
{
    // JSON::toString makes the reason a valid script string, whatever quotes or backslashes it
    // holds.
    return "if(window.SV&&SV.setAssist)SV.setAssist('idle'," + juce::JSON::toString (reason) + ");";
}

juce::String PageCalls::assistResult (const AssistEngine::Result& r)
{
    const auto threshold = PageValue::fixed (r.thresholdDb, 2);
    // The threshold goes out under both keys; 'comp.threshold' is quoted because it contains a
    // dot.
    return "if(window.SV&&SV.assistResult)SV.assistResult({inputGain:" + PageValue::fixed (r.inputGainDb, 2)
         + ",threshold:" + threshold + ",'comp.threshold':" + threshold
         + ",outputGain:" + PageValue::fixed (r.outputGainDb, 2) + "});";
}
} // namespace sv
