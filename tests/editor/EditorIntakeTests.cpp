/*
 * Sends page messages through an EditorRig and checks what reaches the processor, the host and the
 * page. Bind values go through send, gesture framing through gesture, and raw JSON through
 * emitJson. Results are read back from parameter snapshots, the recording view's evaluated scripts
 * and a HostEar listener that logs what the host is told. Several tests change process-wide state,
 * such as the shared oversampling choice, the per-user editor scale or the rig's screen area, and
 * set it again at their end so later tests start from known values.
 */
#include "EditorFixture.h"
#include "ExpectedParameters.h"
#include "editor/PageCalls.h"
#include "link/OsGlobalChoice.h"
#include "link/OsGlobalLink.h"

namespace
{
// One page message: the bind key as sent, letter case included, and its value, which may be a
// number, text, bool or an empty var.
struct Step
{
    const char* bind;
    juce::var value;
};

// A table row: the steps run in order on a fresh rig, then every parameter is compared; expected
// lists only the raw values that should differ from the start.
struct IntakeCase
{
    const char* name;
    std::vector<Step> steps;                             // sent in order
    std::vector<std::pair<const char*, float>> expected; // raw values afterwards; all others unchanged
};

/** What the host hears: value changes in order, and any gesture at all. */
struct HostEar : public juce::AudioProcessorListener
{
    std::vector<std::pair<juce::String, float>> changes;
    // Counts begins and ends alike, so one framed change adds 2.
    int gestures = 0;
    // Counts only change notices that flag a program change.
    int programChanges = 0;
    std::vector<juce::String> events; // "begin id", "set id", "end id" in order

    // Turns the host-side parameter index into its ID so events and changes read by name.
    static juce::String idOf (juce::AudioProcessor* p, int index)
    {
        return dynamic_cast<juce::RangedAudioParameter*> (p->getParameters()[index])->getParameterID();
    }
    void audioProcessorParameterChanged (juce::AudioProcessor* p, int index, float value) override
    {
        changes.emplace_back (idOf (p, index), value);
        events.push_back ("set " + idOf (p, index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        programChanges += details.programChanged ? 1 : 0;
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        ++gestures;
        events.push_back ("begin " + idOf (p, index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        ++gestures;
        events.push_back ("end " + idOf (p, index));
    }
};

// Copies the log into a StringArray so a whole sequence can be joined with | and compared as one
// string; no events give an empty string.
juce::StringArray eventsOf (const HostEar& ear)
{
    juce::StringArray list;
    for (const auto& e : ear.events)
        list.add (e);
    return list;
}

/** The ids of the parameters the host heard changed, each set inside a gesture of its own;
    sorted. */
juce::StringArray movedInOwnGestures (const HostEar& ear)
{
    juce::StringArray moved;
    // A log that is not whole begin/set/end triples fails here, and the i + 2 guard below then
    // skips the incomplete tail.
    EXPECT_EQ (ear.events.size() % 3, 0u);
    // Example: begin threshold, set threshold, end threshold yields threshold; a set with no
    // gesture around it breaks the checks below.
    for (size_t i = 0; i + 2 < ear.events.size(); i += 3)
    {
        // The ID is everything after the first space of the begin entry.
        const auto id = ear.events[i].fromFirstOccurrenceOf (" ", false, false);
        EXPECT_EQ (ear.events[i], "begin " + id);
        EXPECT_EQ (ear.events[i + 1], "set " + id);
        EXPECT_EQ (ear.events[i + 2], "end " + id);
        moved.add (id);
    }
    // Sorted case-sensitively so the result equals a sorted list however the processor ordered the
    // moves.
    moved.sort (false);
    return moved;
}

// Joins every evaluated script so one contains() finds a call wherever it was sent.
juce::String scriptsOf (const std::vector<RecordingWebView::Evaluated>& scripts)
{
    juce::String all;
    for (const auto& s : scripts)
        all += s.script;
    return all;
}
} // namespace

using EditorIntake = EditorFixture;

TEST_F (EditorIntake, EachBindKeyDrivesItsParameterWithItsConversion)
{
    // Several cases send another value first so the step under test must visibly move the
    // parameter back, e.g. mild before -1 or 6 dB before a missing value; an empty expected list
    // means nothing may move.
    const IntakeCase cases[] = {
        { "gain in dB", { { "input.gain", 6.5 } }, { { "inputGain", 6.5f } } },
        { "output gain", { { "output.gain", -3 } }, { { "outputGain", -3.0f } } },
        { "threshold clamped by its range", { { "comp.threshold", -80 } }, { { "threshold", -48.0f } } },
        { "attack", { { "comp.attack", 20 } }, { { "attack", 20.0f } } },
        { "side-chain filter", { { "sc.hpfilter", 120 } }, { { "scHpFreq", 120.0f } } },
        { "mix", { { "mix.wetdry", 0.25 } }, { { "mixWetDry", 0.25f } } },
        { "release AUTO leaves the time", { { "comp.release", "auto" } }, { { "releaseAuto", 1.0f } } },
        { "numeric release ends AUTO", { { "comp.release", "AUTO" }, { "comp.release", 300 } },
          { { "releaseAuto", 0.0f }, { "release", 300.0f } } },
        { "ratio text 8", { { "comp.ratio", "8" } }, { { "ratio", 3.0f } } },
        { "ratio number 2", { { "comp.ratio", 2 } }, { { "ratio", 1.0f } } },
        { "ratio 3 is no choice", { { "comp.ratio", "3" } }, {} },
        { "depth digits clamp", { { "assist.intensity", " 7 " } }, { { "assistDepth", 2.0f } } },
        { "depth many digits", { { "assist.intensity", "000000000000000000001" } }, { { "assistDepth", 1.0f } } },
        { "depth -1 is moderate", { { "assist.intensity", "mild" }, { "assist.intensity", -1 } }, { { "assistDepth", 1.0f } } },
        { "depth mild", { { "assist.intensity", "mild" } }, { { "assistDepth", 0.0f } } },
        { "depth Aggressive", { { "assist.intensity", "Aggressive" } }, { { "assistDepth", 2.0f } } },
        { "depth empty is moderate", { { "assist.intensity", "MILD" }, { "assist.intensity", "" } }, { { "assistDepth", 1.0f } } },
        { "vu ref -24", { { "vu.ref", -24 } }, { { "vuRef", 2.0f } } },
        { "vu ref -20 is no choice", { { "vu.ref", -27 }, { "vu.ref", -20 } }, { { "vuRef", 3.0f } } },
        { "global off", { { "os.global", false } }, {} },
        { "live token, global off", { { "os.live", "8×" } }, { { "osLive", 3.0f } } },
        { "render token, global off", { { "os.render", "32x" } }, { { "osRender", 5.0f } } },
        { "live token beyond the choices", { { "os.live", "64x" } }, {} },
        { "missing value is 0 dB", { { "input.gain", 6 }, { "input.gain", {} } }, { { "inputGain", 0.0f } } },
        { "non-numeric value is 0", { { "comp.attack", "fast" } }, { { "attack", 0.1f } } },
        { "numeric text", { { "input.gain", " +6.5dB" } }, { { "inputGain", 6.5f } } },
        { "text beyond every number is 0", { { "comp.threshold", "1e3214748364" } }, { { "threshold", 0.0f } } },
        { "vu ref beyond every whole number", { { "vu.ref", 1e300 } }, {} },
        { "wrong letter case", { { "Input.Gain", 6 } }, {} },
        { "unknown key", { { "comp.knee", 6 } }, {} },
        { "skin", { { "skin", "light" } }, {} },
        { "warm-up", { { "__warmup__", 0 } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A rig per case, apart from the fixture's own, keeps one case's values from carrying into
        // the next.
        EditorRig rig;
        const auto before = rig.snapshot();
        // The snapshot must cover every expected parameter, so the comparison below checks them
        // all.
        ASSERT_EQ (before.size(), expectedParameters().size());

        for (const auto& step : c.steps)
            rig.send (step.bind, step.value);

        // Starts from the values before the steps and overrides only the listed ids.
        auto expected = before;
        for (const auto& [id, value] : c.expected)
            expected[id] = value;

        // The tolerance absorbs float rounding in each conversion.
        for (const auto& [id, value] : rig.snapshot())
            EXPECT_NEAR (value, expected[id], 1e-3f) << id;
    }
}

// The page asks for a preset or a slot; the processor sets the values, one gesture around
// each parameter that moves, and tells the host's program list; the page then shows them.
TEST_F (EditorIntake, PresetsAndSlotsReachTheHostAsAGesturePerMovedParameter)
{
    // The page is brought up before the ear is attached, so start-up traffic is not counted.
    tickUntilPageRequested();
    announce();
    HostEar ear;
    processor.addListener (&ear);
    // Preset numbers sent from the page start at 1, while factoryPresets is indexed from 0.
    constexpr int drumBusGlue = 3;
    juce::StringArray differing;
    // Only parameters the preset sets and whose preset value differs from the default should move,
    // each in its own gesture.
    for (const auto& row : sv::parameterTable)
        if (sv::presetSets (row.param) && sv::presetValue (sv::factoryPresets[drumBusGlue - 1], row.param) != row.defaultValue)
            differing.add (row.id);
    differing.sort (false);

    // The page is answered at once: the values that moved with its request.
    const auto answer = [this] (const juce::String& bind, const juce::var& value) {
        // Clearing first leaves only the scripts sent in reply to this one message.
        view->scripts.clear();
        send (bind, value);
        return scriptsOf (view->scripts);
    };
    EXPECT_TRUE (answer ("preset.current", drumBusGlue).contains ("SV.setParam('comp.threshold',-16"));
    EXPECT_EQ (movedInOwnGestures (ear), differing);
    // Loading a preset tells the host's program list exactly once.
    EXPECT_EQ (ear.programChanges, 1);

    send ("ab.slot", "B");
    EXPECT_TRUE (answer ("comp.threshold", -40).contains ("SV.setParam('preset.modified',true)"));
    // Only the switch back to A is logged: threshold returns to the preset's -16 in one gesture
    // and the modified flag clears.
    ear.events.clear();
    const auto shown = answer ("ab.slot", "A");
    EXPECT_EQ (movedInOwnGestures (ear), juce::StringArray ({ "threshold" }));
    EXPECT_TRUE (shown.contains ("SV.setParam('preset.modified',false)"));
    EXPECT_TRUE (shown.contains ("SV.setParam('comp.threshold',-16"));

    // After A is copied, B holds equal values, so the switch to B below moves nothing.
    send ("ab.copy", "A");
    ear.events.clear();
    send ("ab.slot", "B");
    EXPECT_TRUE (ear.events.empty()) << "B is A's copy now";

    // A slot the host brings back with a state reaches the page too.
    juce::MemoryBlock state;
    // The state is saved while B is live; A is then selected so the restore must switch the slot
    // back.
    processor.getStateInformation (state);
    send ("ab.slot", "A");
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // The restored live slot shows up among the scripts of the next tick.
    EXPECT_TRUE (scriptsOf (tick()).contains ("SV.setParam('ab.slot','B')"));
    // The ear lives on this test's stack while the processor is the fixture's, so it is detached
    // before it goes away.
    processor.removeListener (&ear);
}

TEST_F (EditorIntake, PresetAndSlotRequestsThatNameNoneChangeNothing)
{
    // Moving threshold first makes any slot switch or preset load that did happen show up in the
    // snapshot.
    setRaw ("threshold", -40.0f);
    const auto before = snapshot();
    // Digits as text, fractions, out-of-range numbers, empty values, unknown slots and lower-case
    // slot names each name no preset or slot.
    const Step steps[] = { { "preset.current", "x" },  { "preset.current", "3" }, { "preset.current", 2.5 },
                           { "preset.current", -1 },   { "preset.current", 99 },  { "preset.current", {} },
                           { "ab.slot", "C" },         { "ab.slot", 1 },          { "ab.slot", "b" },
                           { "ab.copy", "a" },         { "ab.copy", {} } };
    for (const auto& step : steps)
        send (step.bind, step.value);
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.settingSlots.live(), sv::SettingSlots::Slot::a);
}

TEST_F (EditorIntake, ReleaseAndAutoReachTheHostInOrderWithoutGestures)
{
    HostEar ear;
    processor.addListener (&ear);
    // One release value reaches the host as two changes, releaseAuto before release.
    send ("comp.release", 300);
    send ("input.gain", 1);
    // A repeated bind is reported again; with no gesture message sent, the host sees no begin or
    // end.
    send ("input.gain", 2);
    processor.removeListener (&ear);

    ASSERT_EQ (ear.changes.size(), 4u);
    EXPECT_EQ (ear.changes[0].first, "releaseAuto");
    EXPECT_EQ (ear.changes[1].first, "release");
    EXPECT_EQ (ear.changes[2].first, "inputGain");
    EXPECT_EQ (ear.changes[3].first, "inputGain");
    EXPECT_EQ (ear.gestures, 0);
}

TEST_F (EditorIntake, WithGlobalOffAPickPublishesNothing)
{
    // The link's generation counter is read before and after; an unchanged count means nothing was
    // shared.
    const auto generation = sv::OsGlobalLink::instance().generation.load();
    // Both the × sign and a plain x are taken in tokens.
    send ("os.live", "16×");
    send ("os.render", "2×");
    EXPECT_EQ (sv::OsGlobalLink::instance().generation.load(), generation);
    EXPECT_EQ (raw ("osLive"), 4.0f);
    EXPECT_EQ (raw ("osRender"), 1.0f);
}

TEST_F (EditorIntake, SwitchingGlobalOnAdoptsTheSharedChoiceAndRefreshesThePage)
{
    auto& shared = sv::OsGlobalChoice::instance();
    // The shared choice is set before switching so its adoption can be seen.
    shared.live = 3;
    shared.render = 6;
    announce();
    // Cleared so exactly one refresh script can be counted.
    view->scripts.clear();

    send ("os.global", true);
    EXPECT_EQ (raw ("osGlobal"), 1.0f);
    EXPECT_EQ (raw ("osLive"), 3.0f);
    EXPECT_EQ (raw ("osRender"), 6.0f);
    ASSERT_EQ (view->scripts.size(), 1u);
    EXPECT_TRUE (view->scripts.front().script.contains ("SV.setParam('os.live','8"));
    EXPECT_TRUE (view->scripts.front().script.contains ("SV.setParam('os.render','64"));
    EXPECT_FALSE (view->scripts.front().script.contains ("os.global")) << "the page's own report is not echoed";

    // With global on, a pick is shared with every linked instance.
    const auto generation = sv::OsGlobalLink::instance().generation.load();
    // A pick now bumps the link's generation by one and writes only the live choice into the
    // shared state.
    send ("os.live", "2x");
    EXPECT_EQ (sv::OsGlobalLink::instance().generation.load(), generation + 1);
    EXPECT_EQ (shared.live.load(), 1);
    EXPECT_EQ (shared.render.load(), 6);

    // The shared choice outlives this test, so it is set to 2 and 4 before leaving.
    shared.live = 2;
    shared.render = 4;
}

TEST_F (EditorIntake, TooltipSwitchLivesInTheProcessorNotInTheParameters)
{
    const auto before = snapshot();
    // An unchanged snapshot shows the switch touches no parameter.
    send ("help.tooltips", true);
    EXPECT_TRUE (processor.showTooltips);
    send ("help.tooltips", false);
    EXPECT_FALSE (processor.showTooltips);
    EXPECT_EQ (snapshot(), before);
}

TEST_F (EditorIntake, CancelDisarmsTheRecordingAndGoesIdle)
{
    // The recorder is armed and listening before the cancel, so each flag checked below must be
    // cleared by it.
    processor.assistRecorder.begin();
    processor.assistRecorder.listening = true;
    send ("assist.cancel", 1);
    EXPECT_FALSE (processor.assistRecorder.isArmed());
    EXPECT_TRUE (processor.assistRecorder.monoSamples().empty()) << "the recording's memory is freed";
    EXPECT_FALSE (processor.assistRecorder.listening);
    EXPECT_TRUE (view->scripts.empty());
}

TEST_F (EditorIntake, PayloadsThatAreNotBindValueObjectsChangeNothing)
{
    const auto before = snapshot();
    // Each message is not an object, lacks the svparam event, has a non-object payload, has a bind
    // that is not text, or carries a number too large for a 64-bit integer or a double.
    const char* const messages[] = {
        "not json at all",
        R"({"eventId":"svparam","payload":[1,2,3]})",
        R"({"eventId":"svparam","payload":"input.gain"})",
        R"({"eventId":"svparam","payload":42})",
        R"({"eventId":"svparam","payload":null})",
        R"({"eventId":"svparam","payload":{"bind":{"nested":1},"value":6}})",
        R"({"eventId":"svparam","payload":{"bind":null,"value":6}})",
        R"({"eventId":"other","payload":{"bind":"input.gain","value":6}})",
        R"({"payload":{"bind":"input.gain","value":6}})",
        R"([{"eventId":"svparam"}])",
        R"({"eventId":"svparam","payload":{"bind":"input.gain","value":12345678901234567890}})",
        R"({"eventId":"svparam","payload":{"bind":"comp.threshold","value":1e3214748364}})",
    };
    for (const auto* message : messages)
    {
        SCOPED_TRACE (message);
        // Raw text is passed as the page would send it, and the snapshot is checked after each
        // one.
        view->emitJson (message);
        EXPECT_EQ (snapshot(), before);
    }
}

TEST_F (EditorIntake, AssistRunListensAndAFailedPassTellsThePage)
{
    processor.prepareToPlay (48000.0, 512);
    tickUntilPageRequested();

    send ("assist.run", true);
    EXPECT_TRUE (processor.assistRecorder.isArmed());
    EXPECT_TRUE (processor.assistRecorder.listening);

    send ("assist.cancel", true);
    EXPECT_FALSE (processor.assistRecorder.isArmed());
    EXPECT_FALSE (processor.assistRecorder.listening);

    // A pass whose deadline has already passed with nothing recorded fails on the next tick.
    send ("assist.run", true);
    // Moving the start time back 60 s puts the deadline in the past with no audio recorded, so the
    // next tick must end the pass.
    processor.assistRecorder.startMs -= 60000.0;
    const auto scripts = tick();
    const bool toldIdle = std::any_of (scripts.begin(), scripts.end(), [] (const auto& s) {
        // The failure report must equal the page call built for the no-audio reason.
        return s.script == sv::PageCalls::assistFailed (sv::AssistReport::noAudioReason);
    });
    EXPECT_TRUE (toldIdle);
    EXPECT_FALSE (processor.assistRecorder.listening);
}

TEST_F (EditorIntake, ManualButtonHandsTheInstalledManualToTheOpener)
{
    view->scripts.clear();
    // With no manual in the folder nothing is opened, a note is logged and the page gets one
    // missing notice.
    send ("help.manual", 1);
    EXPECT_TRUE (manualsOpened.empty());
    EXPECT_EQ (manualNotes.str(), "SOLVARIN: no local manual found (Kelvane User Manual.pdf)\n");
    ASSERT_EQ (view->scripts.size(), 1u);
    EXPECT_EQ (view->scripts[0].script, "if(window.SV&&SV.manualNotice)SV.manualNotice('missing');");

    const auto manual = manualFolder.getChildFile (sv::ManualOpener::fileName);
    // The folder and a file with a PDF header are created so the opener finds the manual.
    ASSERT_TRUE (manualFolder.createDirectory());
    ASSERT_TRUE (manual.replaceWithText ("%PDF-1.4"));
    view->scripts.clear();
    // With the file present it is handed to the opener once and the page is told nothing.
    send ("help.manual", 1);
    ASSERT_EQ (manualsOpened.size(), 1u);
    EXPECT_EQ (manualsOpened[0], manual);
    EXPECT_TRUE (view->scripts.empty());
}

TEST_F (EditorIntake, SizeChoiceResizesTellsThePageAndIsRemembered)
{
    // Labels are written out: the framework's text for a NaN or a huge double is undefined behaviour.
    struct SizeCase { juce::var value; const char* label; int percent; bool told; };
    // Cases run in order on one editor: 110, 75.5, NaN and 1e300 are refused and keep the 200 set
    // just before, while the text "200" is taken. For 75 the editor is 1024 * 75 / 100 = 768 wide
    // and 384 high.
    const SizeCase cases[] = { { 150, "150", 150, true },       { "200", "\"200\"", 200, true }, { 110, "110", 200, false },
                               { 75.5, "75.5", 200, false },    { std::nan (""), "NaN", 200, false },
                               { 1e300, "1e300", 200, false },  { 75, "75", 75, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        view->scripts.clear();
        send ("ui.size", c.value);
        EXPECT_EQ (editor->sizePercent(), c.percent);
        EXPECT_EQ (editor->getWidth(), 1024 * c.percent / 100);
        EXPECT_EQ (editor->getHeight(), 512 * c.percent / 100);
        // The offered sizes here are 75, 100, 125, 150 and 200; the script must equal the one
        // built for the new size.
        const auto sizeScript = sv::PageCalls::sizes (c.percent, { 75, 100, 125, 150, 200 });
        const auto told = std::any_of (view->scripts.begin(), view->scripts.end(),
                                       [&] (const auto& e) { return e.script == sizeScript; });
        EXPECT_EQ (told, c.told) << "only a new size is sent to the page";
    }
    EXPECT_EQ (sv::EditorScale::forThisUser().load(), 75);
    send ("ui.size", 100); // later editors open at the design size
    // The script sets the fitting sizes before the current size, both inside one guard on
    // SV.setParam.
    EXPECT_EQ (sv::PageCalls::sizes (150, { 75, 100, 125, 150 }),
               "if(window.SV&&SV.setParam){SV.setParam('ui.fits',[75,100,125,150]);SV.setParam('ui.size',150);}");
}

// The graph panel lies under the surface: opening it makes the editor taller by the
// panel at the chosen size (the host is asked through setSize), closing it gives the
// size back; the choice is kept per user, and the page learns it with every value.
TEST_F (EditorIntake, GraphSwitchGrowsTheEditorUnderTheSurfaceAndIsRemembered)
{
    // At 150 % the width is 1024 * 150 / 100 = 1536 with or without the panel; the panel adds 200
    // to the 512 design height, giving 712 * 150 / 100 = 1068 open and 768 closed.
    send ("ui.size", 150);
    // The number 1 opens the panel just as true does.
    const struct { juce::var value; bool open; int height; } cases[] = {
        { true, true, (512 + 200) * 150 / 100 }, { 1, true, (512 + 200) * 150 / 100 },
        { false, false, 512 * 150 / 100 },        { true, true, (512 + 200) * 150 / 100 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        send ("view.graph", c.value);
        EXPECT_EQ (editor->isGraphOpen(), c.open);
        EXPECT_EQ (editor->getWidth(), 1536);
        EXPECT_EQ (editor->getHeight(), c.height);
        // In each case the web view fills the whole editor.
        EXPECT_EQ (view->getBounds(), editor->getLocalBounds());
    }
    // The open panel is stored per user and reported in the page's sync script.
    EXPECT_TRUE (sv::EditorScale::forThisUser().loadGraph());
    EXPECT_TRUE (syncScript().contains ("SV.setParam('view.graph',true);"));

    // A new editor reads the stored choice and opens with the panel at 150 %.
    const WebUiEditor opened (
        processor, [] (sv::WebView::Options options) { return std::make_unique<RecordingWebView> (std::move (options)); },
        sv::ManualOpener ({ manualFolder }, [] (const juce::File&) {}, manualNotes));
    EXPECT_TRUE (opened.isGraphOpen());
    EXPECT_EQ (opened.getHeight(), (512 + 200) * 150 / 100);

    send ("view.graph", false); // later editors open as they did
    send ("ui.size", 100);
    EXPECT_FALSE (sv::EditorScale::forThisUser().loadGraph());
}

// On a 1920 x 1080 screen 150 % fits, but not with the panel: opening it takes the largest
// size that fits with it and offers only those; closing it goes back to 150 %.
TEST_F (EditorIntake, TheGraphPanelOpensOnlyAsLargeAsTheScreenTakes)
{
    screenArea = { 0, 0, 1920, 1080 };
    editor->parentHierarchyChanged(); // the editor reads its screen again
    send ("ui.size", 150);
    ASSERT_EQ (editor->sizePercent(), 150);

    view->scripts.clear();
    // With the panel the editor drops to 125 %, 712 * 125 / 100 = 890 high, and the page is
    // offered only 75, 100 and 125.
    send ("view.graph", true);
    EXPECT_EQ (editor->sizePercent(), 125);
    EXPECT_EQ (editor->getHeight(), (512 + 200) * 125 / 100);
    EXPECT_TRUE (view->scripts.front().script.contains ("SV.setParam('ui.fits',[75,100,125]);SV.setParam('ui.size',125);"));
    send ("ui.size", 150);
    EXPECT_EQ (editor->sizePercent(), 125) << "150 % does not fit with the panel";

    // Closing the panel returns to the kept 150 %, 768 high.
    send ("view.graph", false);
    EXPECT_EQ (editor->sizePercent(), 150);
    EXPECT_EQ (editor->getHeight(), 512 * 150 / 100);
    send ("ui.size", 100);
}

TEST_F (EditorIntake, OnASmallerScreenOnlySizesThatFitAreOfferedAndTaken)
{
    send ("ui.size", 200);
    ASSERT_EQ (editor->sizePercent(), 200);

    // The editor moves to a 1920 x 1080 screen: 200 % gives way to 150 %, the page is told
    // what fits, and 200 % cannot be picked there; the stored choice stays for a larger screen.
    screenArea = { 0, 0, 1920, 1080 };
    // The page is announced and its scripts cleared before the editor rereads the screen, so the
    // fitting-size script can be found.
    announce();
    view->scripts.clear();
    editor->parentHierarchyChanged();
    EXPECT_EQ (editor->sizePercent(), 150);
    EXPECT_EQ (editor->getWidth(), 1536);
    const auto fitting = sv::PageCalls::sizes (150, { 75, 100, 125, 150 });
    EXPECT_TRUE (std::any_of (view->scripts.begin(), view->scripts.end(), [&] (const auto& e) { return e.script == fitting; }));
    send ("ui.size", 200);
    EXPECT_EQ (editor->sizePercent(), 150);
    EXPECT_EQ (sv::EditorScale::forThisUser().load(), 200);

    // A new editor on that screen opens at the largest size that fits.
    const WebUiEditor opened (
        processor, [] (sv::WebView::Options options) { return std::make_unique<RecordingWebView> (std::move (options)); },
        sv::ManualOpener ({ manualFolder }, [] (const juce::File&) {}, manualNotes), [] (const juce::Component&) { return true; },
        [] (const juce::Component&) { return juce::Rectangle<int> (0, 0, 1920, 1080); });
    // The new editor is given a 1920 x 1080 screen and opens at 150 %, 512 * 150 / 100 = 768 high.
    EXPECT_EQ (opened.sizePercent(), 150);
    EXPECT_EQ (opened.getHeight(), 768);

    // The screen area is cleared and reread and the stored size set to 100, so later tests start
    // as before.
    screenArea = {};
    editor->parentHierarchyChanged();
    send ("ui.size", 100); // later editors open at the design size
}

TEST_F (EditorIntake, AGestureFramesTheControlsChangesOnItsParameters)
{
    // Each case sends begin, the value and end on a fresh rig with releaseAuto at 1, so a release
    // value moves both releaseAuto and release, and the events come grouped: both begins, both
    // sets, both ends.
    const struct
    {
        const char* bind;
        juce::var value;
        const char* expected;
    } cases[] = {
        { "input.gain", 6, "begin inputGain|set inputGain|end inputGain" },
        { "comp.release", 300, "begin releaseAuto|begin release|set releaseAuto|set release|end releaseAuto|end release" },
        { "comp.ratio", "8", "begin ratio|set ratio|end ratio" },
        { "os.live", "8x", "begin osLive|set osLive|end osLive" },
        { "os.global", true, "begin osGlobal|set osGlobal|end osGlobal" },
        { "vu.ref", -24, "begin vuRef|set vuRef|end vuRef" },
        { "assist.intensity", "MILD", "begin assistDepth|set assistDepth|end assistDepth" },
        { "help.tooltips", true, "" },
        { "comp.knee", 3, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bind);
        EditorRig rig;
        rig.setRaw ("releaseAuto", 1.0f);
        HostEar ear;
        rig.processor.addListener (&ear);
        rig.gesture (c.bind, "begin");
        rig.send (c.bind, c.value);
        rig.gesture (c.bind, "end");
        rig.processor.removeListener (&ear);
        EXPECT_EQ (eventsOf (ear).joinIntoString ("|"), c.expected);
    }
}

TEST_F (EditorIntake, EveryBeginGetsOneEnd)
{
    // Each expected string lists host events joined by |; an empty string means the host heard
    // nothing.
    const struct
    {
        const char* name;
        std::function<void (EditorRig&)> steps;
        const char* expected;
    } cases[] = {
        { "a second begin is ignored",
          [] (EditorRig& r) { r.gesture ("input.gain", "begin"); r.gesture ("input.gain", "begin"); r.gesture ("input.gain", "end"); },
          "begin inputGain|end inputGain" },
        { "an end without a begin is ignored", [] (EditorRig& r) { r.gesture ("input.gain", "end"); }, "" },
        { "an unknown phase is ignored", [] (EditorRig& r) { r.gesture ("input.gain", "middle"); }, "" },
        { "closing the editor ends an open gesture",
          [] (EditorRig& r) { r.gesture ("output.gain", "begin"); r.editor.reset(); }, "begin outputGain|end outputGain" },
        { "a reloaded page ends an open gesture",
          [] (EditorRig& r) { r.gesture ("comp.threshold", "begin"); r.announce(); r.gesture ("comp.threshold", "end"); },
          "begin threshold|end threshold" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        HostEar ear;
        rig.processor.addListener (&ear);
        c.steps (rig);
        rig.processor.removeListener (&ear);
        EXPECT_EQ (eventsOf (ear).joinIntoString ("|"), c.expected);
        // Resetting the editor in a case leaves it null, so the open-gesture count is checked only
        // when an editor remains.
        if (rig.editor != nullptr)
        {
            EXPECT_EQ (rig.editor->openGestureCount(), 0);
        }
    }
}

TEST_F (EditorIntake, MalformedGesturesChangeNothing)
{
    HostEar ear;
    processor.addListener (&ear);
    // Each message has a gesture that is not the exact lower-case text begin, or a bind that is
    // missing or not text; none may open a gesture.
    const char* const messages[] = {
        R"({"eventId":"svparam","payload":{"bind":"input.gain","gesture":1}})",
        R"({"eventId":"svparam","payload":{"bind":"input.gain","gesture":null}})",
        R"({"eventId":"svparam","payload":{"bind":["input.gain"],"gesture":"begin"}})",
        R"({"eventId":"svparam","payload":{"gesture":"begin"}})",
        R"({"eventId":"svparam","payload":{"bind":"input.gain","gesture":"BEGIN"}})",
    };
    for (const auto* message : messages)
        view->emitJson (message);
    processor.removeListener (&ear);
    EXPECT_EQ (ear.gestures, 0);
    EXPECT_EQ (editor->openGestureCount(), 0);
}
