// libFuzzer target: arbitrary bytes as one message from the control page to the
// editor's intake, onParamFromJs. The bytes are read as the web view hands them over
// (UTF-8 text) and parsed as the view parses JSON; text that is not JSON arrives as a
// string. Each input meets a fresh processor and editor on a recording view whose
// manual opener only records, so no viewer or any other process is started. The
// processor is not prepared, as when a host opens the editor first: nothing the intake
// does depends on it.
#include "editor/EditorRig.h"
#include "FuzzChecks.h"
#include "FuzzerEntryPoints.h"
#include "link/SharedPrefs.h"
#include "webview/PageJson.h"

#include <cstdlib>

namespace
{
/** Counts the change gestures the host is told of. A message that is no gesture request
    may make whole gestures (a preset, an A/B switch: one per parameter it moves), never
    leave one open. */
struct GestureCount : public juce::AudioProcessorListener
{
    int begun = 0, ended = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }
};

const juce::File& prefsFolder()
{
    static const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                   .getNonexistentChildFile ("kelvane-fuzz-prefs", {}, false);
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Oversampling picks publish to the shared preferences: the run gets a folder of its own.
    ::setenv (sv::SharedPrefs::folderVariable, prefsFolder().getFullPathName().toRawUTF8(), 1);
    std::atexit ([] { prefsFolder().deleteRecursively(); });
    new juce::ScopedJuceInitialiser_GUI(); // lives until exit: the framework's singletons go last
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (data),
                                              (int) std::min<size_t> (size, (size_t) std::numeric_limits<int>::max()));
    auto payload = sv::PageJson::parse (text);
    if (payload.isVoid())
        payload = text;

    EditorRig rig;
    GestureCount host;
    rig.processor.addListener (&host);
    rig.tickUntilPageRequested();

    rig.editor->onParamFromJs (payload);
    rig.tick(); // the assist poll and the link's adoption run on what the message left

    requireEveryParameterInRange (rig.processor);
    require (payload[juce::Identifier ("gesture")].isString() || host.begun == host.ended,
             "a page message left a change gesture open");
    rig.processor.removeListener (&host);
    return 0;
}
