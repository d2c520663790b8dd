#pragma once

#include "EditorScale.h"
#include "ManualOpener.h"
#include "PageParams.h"
#include "assist/AssistEngine.h"
#include "dsp/LevelHistoryRing.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace sv
{
/** Every call the host makes into the page, as the script the web view runs, and the
    events the page raises: the host's side of the page's window.SV
    (resources/ui/src/bridge.js). Each call checks that window.SV has it, so a page that
    is not ready ignores it. */
struct PageCalls
{
    /** The page's event announcing that window.SV is installed. */
    static constexpr const char* announceEvent = "svready";
    /** The page's event for a control's value ({bind, value}) and its change gestures
        ({bind, gesture: "begin"|"end"}). */
    static constexpr const char* paramEvent = "svparam";

    /** Hooks the page's reports and gestures to paramEvent. */
    static juce::String hook();

    /** The parameters' layout message (params/PageLayout.h). */
    static juce::String layout (const std::string& json);

    /** One SV.setParam for each value; empty for none. */
    static juce::String values (const std::vector<PageParams::Value>& values);

    /** The meters for levels in dBFS, a reduction in dB and the 0 VU reference in dBFS;
        with the level history's frames since the last meters, oldest first, as one
        SV.addHistory of [in dBFS, out dBFS, reduction dB] triples, flat. */
    static juce::String meters (float inDb, float outDb, float grDb, double vuRefDb,
                                const std::vector<LevelFrame>& frames = {});

    /** The sizes that fit the editor's screen and the size it has, in percent. */
    static juce::String sizes (int percent, const std::vector<int>& fitting);

    /** The notice for a manual that did not open. */
    static juce::String manualNotice (ManualOpener::Outcome outcome);

    /** An assist pass failed: back to idle, with the reason to show. */
    static juce::String assistFailed (const juce::String& reason);

    /** An assist pass's proposal. */
    static juce::String assistResult (const AssistEngine::Result& result);
};
} // namespace sv
