/*
 * Drives the web-view editor through its timer callback and page events, and checks every script
 * it evaluates. The page is requested once after sixteen ticks without a window. From then on,
 * each tick pushes a meter script. The page's announcement brings one script with the hook, the
 * parameter layout and a full value sync. After that, host-side changes reach the page as one
 * setParam batch on the next tick, while values the page itself reported or still holds are kept
 * back. The remaining tests cover the value formats, the embedded page resource, the fixed window
 * size, hidden ticks, history frames and the silent side-chain flag.
 */
#include "EditorFixture.h"
#include "ExpectedParameters.h"
#include "editor/PageCalls.h"

#include <BinaryData.h>

#include <cmath>
#include <thread>

using Delivery = sv::WebView::Delivery;

namespace
{
// Recognises the per-tick meter script by its guarded setVU prefix, so a test can require that a
// tick sent nothing else.
bool isMeterPush (const juce::String& s) { return s.startsWith ("if(window.SV){SV.setVU("); }

// Expected texts contain the non-ASCII multiplication sign, so they are decoded explicitly as
// UTF-8.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }
} // namespace

using EditorRefresh = EditorFixture;

// Fifteen ticks do nothing, the sixteenth loads the page without evaluating anything, and the next
// 200 ticks must not load it again.
TEST_F (EditorRefresh, WithoutAWindowThePageIsRequestedOnceOnTheSixteenthTick)
{
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE (tick().empty()) << "tick " << i + 1;
    EXPECT_EQ (view->pageLoads, 0);

    EXPECT_TRUE (tick().empty()); // the request tick itself evaluates nothing
    EXPECT_EQ (view->pageLoads, 1);

    for (int i = 0; i < 200; ++i)
        tick();
    EXPECT_EQ (view->pageLoads, 1);
}

// From the page request on, every tick sends exactly one latestOnly meter script, even after the
// parameter change at tick 50, because no setParam batch goes out before the announcement.
TEST_F (EditorRefresh, BeforeTheAnnouncementOnlyMetersGoOut)
{
    tickUntilPageRequested();
    for (int pageTick = 0; pageTick < 120; ++pageTick)
    {
        SCOPED_TRACE ("page tick " + std::to_string (pageTick));
        if (pageTick == 50)
            setRaw ("threshold", -30.0f);
        const auto scripts = tick();
        ASSERT_EQ (scripts.size(), 1u);
        EXPECT_TRUE (isMeterPush (scripts.front().script));
        EXPECT_EQ (scripts.front().delivery, Delivery::latestOnly);
    }
}

// Both the first announcement and a repeated one (a reload) must produce a single always-delivered
// script that starts with the hook, holds setLayout and ends with exactly what syncUiFromParams
// sends; the 60 ticks after it carry only meters, so no announcement value is sent twice.
TEST_F (EditorRefresh, EachAnnouncementGetsOneScriptWithTheHookTheLayoutAndEveryValue)
{
    tickUntilPageRequested();
    for (int announcement = 0; announcement < 2; ++announcement)
    {
        SCOPED_TRACE (announcement == 0 ? "first load" : "reload");
        view->scripts.clear();
        announce();
        ASSERT_EQ (view->scripts.size(), 1u);
        const auto& script = view->scripts.front().script;
        EXPECT_EQ (view->scripts.front().delivery, Delivery::always);
        EXPECT_TRUE (script.startsWith (sv::PageCalls::hook()));
        EXPECT_TRUE (script.contains ("SV.setLayout({\"inputGain\":"));
        EXPECT_TRUE (script.endsWith (syncScript()));

        for (int i = 0; i < 60; ++i)
            for (const auto& e : tick())
                EXPECT_TRUE (isMeterPush (e.script)) << e.script;
    }
}

TEST_F (EditorRefresh, TheLayoutCarriesEachParametersRangeDefaultKindBindKeyAndChoices)
{
    tickUntilPageRequested();
    view->scripts.clear();
    announce();
    const auto& script = view->scripts.front().script;
    // The layout JSON is cut out between "SV.setLayout(" and the first ");" after it, so this only
    // works while no layout value contains ");".
    const auto json = script.fromFirstOccurrenceOf ("SV.setLayout(", false, false).upToFirstOccurrenceOf (");", false, false);
    const auto layout = juce::JSON::parse (json);

    ASSERT_NE (layout.getDynamicObject(), nullptr);
    // The layout must have exactly one entry per expected parameter, no extras.
    EXPECT_EQ ((size_t) layout.getDynamicObject()->getProperties().size(), expectedParameters().size());
    for (const auto& e : expectedParameters())
    {
        const auto& entry = layout[juce::Identifier (e.id)];
        SCOPED_TRACE (e.id);
        EXPECT_FLOAT_EQ ((float) entry["min"], e.minimum);
        EXPECT_FLOAT_EQ ((float) entry["max"], e.maximum);
        EXPECT_FLOAT_EQ ((float) entry["step"], e.step);
        EXPECT_FLOAT_EQ ((float) entry["def"], e.defaultValue);
        // A geometric scale in the expected table appears as "log" in the layout, any other scale
        // as "linear".
        EXPECT_EQ (entry["scale"].toString(), e.scale == "geometric" ? "log" : "linear");
        EXPECT_EQ (entry["kind"].toString(), e.kind);
        EXPECT_EQ (entry["bind"].toString(), e.bind);
        juce::StringArray choices;
        // A parameter without a choices array is compared against an empty list.
        if (const auto* names = entry["choices"].getArray())
            for (const auto& name : *names)
                choices.add (name.toString());
        EXPECT_EQ (choices, e.choices);
    }
}

// The cases show each level read as dB above the chosen reference plus 3, printed with one
// decimal; e.g. out -21 against the -18 reference gives -21 + 18 + 3 = 0.0, and -300 against -30
// gives -267.0. Reduction prints as its magnitude with two decimals (-4.567 gives 4.57), and
// non-finite values print as 0.
TEST_F (EditorRefresh, MeterPushTexts)
{
    const struct
    {
        const char* name;
        int vuRefIndex;
        float inDb, outDb, grDb;
        const char* expected;
    } cases[] = {
        { "-18 dBFS in at -18 reads 3.0", 0, -18.0f, -21.0f, -4.567f, "if(window.SV){SV.setVU(3.0,0.0);SV.setGR(4.57);}" },
        { "reduction NaN is 0.00", 0, -18.0f, -18.0f, std::nanf (""), "if(window.SV){SV.setVU(3.0,3.0);SV.setGR(0.00);}" },
        { "levels are not clamped", 4, -300.0f, -30.0f, 0.0f, "if(window.SV){SV.setVU(-267.0,3.0);SV.setGR(0.00);}" },
        { "non-finite level is 0", 2, INFINITY, std::nanf (""), -1.0f, "if(window.SV){SV.setVU(0.0,0.0);SV.setGR(1.00);}" },
        { "positive reduction keeps its size", 1, -21.0f, -27.0f, 2.345f, "if(window.SV){SV.setVU(3.0,-3.0);SV.setGR(2.35);}" },
    };

    tickUntilPageRequested();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // vuRef is a choice index; index 4 is the -30 dB reference, as VuReferenceFollowsTheChoice
        // shows.
        setRaw ("vuRef", (float) c.vuRefIndex);
        processor.meterInDb = c.inDb;
        processor.meterOutDb = c.outDb;
        processor.meterGrDb = c.grDb;
        // Before any announcement a tick carries only the meter script, so its first script is the
        // one under test.
        EXPECT_EQ (tick().front().script, c.expected);
    }
}

// Each binding has its own format: gains and attack with two decimals, threshold, release and
// hpfilter with one, mix with three, choices as quoted labels, switches as booleans and the rest
// as bare integers.
TEST_F (EditorRefresh, SyncCarriesEveryValueInItsFormat)
{
    EXPECT_EQ (syncScript(), utf8 ("if(window.SV){SV.setParam('input.gain',0.00);SV.setParam('output.gain',0.00);"
                             "SV.setParam('comp.threshold',-18.0);SV.setParam('comp.attack',5.00);"
                             "SV.setParam('comp.release',200.0);SV.setParam('sc.hpfilter',20.0);"
                             "SV.setParam('comp.ratio','4');SV.setParam('mix.wetdry',1.000);"
                             "SV.setParam('os.live','4\u00d7');SV.setParam('os.render','16\u00d7');"
                             "SV.setParam('os.global',false);SV.setParam('vu.ref',-18);"
                             "SV.setParam('assist.intensity',1);SV.setParam('sc.source','Internal');"
                             "SV.setParam('sc.listen',false);SV.setParam('sc.link',100);SV.setParam('help.tooltips',false);"
                             "SV.setParam('sc.missing',false);SV.setParam('preset.current',0);"
                             "SV.setParam('preset.modified',false);SV.setParam('ab.slot','A');"
                             "SV.setParam('view.graph',false);}"));

    // These are host-side changes, and the second expectation traces them. Ratio index 0 reads
    // '1.5', osLive 0 reads 'Off' and osRender 7 reads '128×'. vuRef 4 reads -30, and releaseAuto
    // on replaces the release number with 'AUTO'.
    setRaw ("inputGain", -3.4f);
    setRaw ("releaseAuto", 1.0f);
    setRaw ("ratio", 0.0f);
    setRaw ("mixWetDry", 0.5f);
    setRaw ("osGlobal", 1.0f);
    setRaw ("vuRef", 4.0f);
    setRaw ("assistDepth", 2.0f);
    setRaw ("osLive", 0.0f);
    setRaw ("osRender", 7.0f);
    setRaw ("scSource", 1.0f);
    setRaw ("scListen", 1.0f);
    setRaw ("stereoLink", 35.0f);
    processor.showTooltips = true;

    EXPECT_EQ (syncScript(), utf8 ("if(window.SV){SV.setParam('input.gain',-3.40);SV.setParam('output.gain',0.00);"
                             "SV.setParam('comp.threshold',-18.0);SV.setParam('comp.attack',5.00);"
                             "SV.setParam('comp.release','AUTO');SV.setParam('sc.hpfilter',20.0);"
                             "SV.setParam('comp.ratio','1.5');SV.setParam('mix.wetdry',0.500);"
                             "SV.setParam('os.live','Off');SV.setParam('os.render','128\u00d7');"
                             "SV.setParam('os.global',true);SV.setParam('vu.ref',-30);"
                             "SV.setParam('assist.intensity',2);SV.setParam('sc.source','External');"
                             "SV.setParam('sc.listen',true);SV.setParam('sc.link',35);SV.setParam('help.tooltips',true);"
                             "SV.setParam('sc.missing',false);SV.setParam('preset.current',0);"
                             "SV.setParam('preset.modified',true);SV.setParam('ab.slot','A');"
                             "SV.setParam('view.graph',false);}"));
}

// Each step of the choice index lowers the reference by 3 dB from -18.
TEST_F (EditorRefresh, VuReferenceFollowsTheChoice)
{
    const double expected[] = { -18.0, -21.0, -24.0, -27.0, -30.0 };
    for (int i = 0; i < 5; ++i)
    {
        setRaw ("vuRef", (float) i);
        EXPECT_EQ (editor->vuRefDb(), expected[i]);
    }
}

// For each source of change, a fresh rig is announced and settled for five ticks. The change must
// then produce exactly one batch, after the meter script, on the next tick and nothing more on the
// tick after.
TEST_F (EditorRefresh, AChangeFromAnywhereButThePageReachesItAsOneSetParamForThatKey)
{
    // A separate processor with attack at 40 supplies saved state, so loading it changes only
    // attack from the sync's default 5.00.
    juce::MemoryBlock stored;
    {
        VcaProcessor other;
        other.apvts.getParameter ("attack")->setValueNotifyingHost (other.apvts.getParameter ("attack")->convertTo0to1 (40.0f));
        other.getStateInformation (stored);
    }

    // preset.modified comes with automation, state loads, release AUTO and the cross-thread
    // change, but not with the oversampling menu, the global switch or the tooltip switch.
    const struct
    {
        const char* name;
        std::function<void (EditorRig&)> change;
        const char* expected;
    } cases[] = {
        { "automation", [] (EditorRig& r) { r.setRaw ("threshold", -30.0f); }, "SV.setParam('comp.threshold',-30.0);SV.setParam('preset.modified',true);" },
        { "state load", [&] (EditorRig& r) { r.processor.setStateInformation (stored.getData(), (int) stored.getSize()); },
          "SV.setParam('comp.attack',40.00);SV.setParam('preset.modified',true);" },
        { "oversampling menu", [] (EditorRig& r) { r.setRaw ("osRender", 6.0f); }, "SV.setParam('os.render','64\u00d7');" },
        { "global switch", [] (EditorRig& r) { r.setRaw ("osGlobal", 1.0f); }, "SV.setParam('os.global',true);" },
        { "tooltip switch", [] (EditorRig& r) { r.processor.showTooltips = true; }, "SV.setParam('help.tooltips',true);" },
        { "release to AUTO", [] (EditorRig& r) { r.setRaw ("releaseAuto", 1.0f); }, "SV.setParam('comp.release','AUTO');SV.setParam('preset.modified',true);" },
        { "another thread", [] (EditorRig& r) { std::thread ([&r] { r.setRaw ("mixWetDry", 0.25f); }).join(); },
          "SV.setParam('mix.wetdry',0.250);SV.setParam('preset.modified',true);" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorRig rig;
        rig.tickUntilPageRequested();
        rig.announce();
        for (int i = 0; i < 5; ++i)
            rig.tick();

        // The other thread is joined before the tick, so its change must still show up on this
        // tick.
        c.change (rig);
        const auto scripts = rig.tick();
        ASSERT_EQ (scripts.size(), 2u);
        EXPECT_EQ (scripts[1].script, "if(window.SV){" + utf8 (c.expected) + "}");
        // A single script on the following tick is just the meter push, so the batch went out only
        // once.
        EXPECT_EQ (rig.tick().size(), 1u) << "sent once";
    }
}

TEST_F (EditorRefresh, AValueThePageReportedIsNeverSentBack)
{
    tickUntilPageRequested();
    announce();
    const struct
    {
        const char* bind;
        juce::var value;
    } reports[] = {
        { "input.gain", 6.53 }, { "comp.release", "AUTO" }, { "comp.release", 310 }, { "comp.ratio", "8" },
        { "os.live", "8\u00d7" }, { "vu.ref", -24 }, { "assist.intensity", "MILD" }, { "help.tooltips", true },
        { "os.global", true },
    };
    for (const auto& r : reports)
    {
        SCOPED_TRACE (r.bind);
        view->scripts.clear();
        // Reports include both a string and a number for comp.release and a label for
        // assist.intensity; none of them may come back as a setParam for that binding.
        send (r.bind, r.value);
        for (int i = 0; i < 3; ++i)
            for (const auto& e : tick())
                EXPECT_TRUE (isMeterPush (e.script)) << e.script;
        for (const auto& e : view->scripts)
            EXPECT_FALSE (e.script.contains (juce::String ("'") + r.bind + "'")) << e.script;
    }
}

// While the page holds input.gain, a host change to it is kept back, but a change to another
// control still goes out on the next tick. The kept value is sent on the gesture's end, straight
// away rather than on a tick.
TEST_F (EditorRefresh, HostValuesForAHeldControlWaitUntilItsRelease)
{
    tickUntilPageRequested();
    announce();
    gesture ("input.gain", "begin");
    setRaw ("inputGain", 5.0f);
    setRaw ("outputGain", -2.0f);
    auto scripts = tick();
    ASSERT_EQ (scripts.size(), 2u);
    // Only output.gain goes out; input.gain's new 5.0 waits for the release.
    EXPECT_EQ (scripts[1].script, "if(window.SV){SV.setParam('output.gain',-2.00);SV.setParam('preset.modified',true);}");
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (tick().size(), 1u);

    view->scripts.clear();
    gesture ("input.gain", "end");
    // The release sends the kept value alone, with no second preset.modified after the earlier
    // batch.
    ASSERT_EQ (view->scripts.size(), 1u);
    EXPECT_EQ (view->scripts[0].script, "if(window.SV){SV.setParam('input.gain',5.00);}");
}

// The page is served for an empty path, the root and any path whose last segment has no dot; a dot
// in the last segment (/a/b.c) is refused, while a dot in an earlier segment (/a.b/c) is accepted.
TEST (EditorPage, ProvidedForTheRootAndDotlessLastSegments)
{
    const struct
    {
        const char* path;
        bool served;
    } cases[] = {
        { "/", true }, { "", true }, { "/index", true }, { "/a.b/c", true },
        { "/index.html", false }, { "/favicon.ico", false }, { "/a/b.c", false }, { "x.y", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        const auto resource = WebUiEditor::provide (c.path);
        ASSERT_EQ (resource.has_value(), c.served);
        if (! resource)
            continue;
        EXPECT_EQ (resource->mimeType, "text/html");
        // A served page must be the embedded HTML resource byte for byte.
        ASSERT_EQ ((int) resource->data.size(), BinaryData::Kelvane_embed_htmlSize);
        EXPECT_EQ (std::memcmp (resource->data.data(), BinaryData::Kelvane_embed_html, resource->data.size()), 0);
    }
}

// Named lookup matches only the exact resource name: a prefix, an empty name and null all return
// null and set size to 0. The original-filename lookup takes the resource name, not the file name.
TEST (EditorPage, ResourceTableLookups)
{
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("Kelvane_embed_html", size), BinaryData::Kelvane_embed_html);
    EXPECT_EQ (size, BinaryData::Kelvane_embed_htmlSize);

    for (const char* other : { "Kelvane_embed_htm", "", static_cast<const char*> (nullptr) })
    {
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (other, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("Kelvane_embed_html"), "Kelvane embed.html");
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("Kelvane embed.html"), nullptr);
}

// The editor is fixed at 1024 x 512 with the view filling it, and neither of them takes keyboard
// focus.
TEST_F (EditorRefresh, IsAFixedSizeWindowCoveredByTheView)
{
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 512);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (view->getBounds(), editor->getLocalBounds());
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    EXPECT_FALSE (view->getWantsKeyboardFocus());
}

// While the screen probe says off-screen, ticks evaluate nothing and the view is told once that it
// is hidden. The first tick back on screen reports it shown and sends the meters plus one batch
// holding every change made meanwhile.
TEST_F (EditorRefresh, OffScreenNothingIsPushedAndShownAgainThePageCatchesUpOnTheSameTick)
{
    tickUntilPageRequested();
    announce();
    tick();

    onScreen = false;
    EXPECT_TRUE (tick().empty());
    // A run of hidden ticks adds only one entry, so shownCalls records changes of visibility, not
    // ticks.
    EXPECT_EQ (view->shownCalls, std::vector<bool> { false });
    setRaw ("threshold", -30.0f);
    processor.showTooltips = true;
    processor.meterInDb = -6.0f;
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE (tick().empty());

    onScreen = true;
    const auto scripts = tick();
    EXPECT_EQ (view->shownCalls, (std::vector<bool> { false, true }));
    ASSERT_EQ (scripts.size(), 2u);
    EXPECT_TRUE (isMeterPush (scripts[0].script));
    EXPECT_EQ (scripts[1].script, "if(window.SV){SV.setParam('comp.threshold',-30.0);SV.setParam('help.tooltips',true);"
                                  "SV.setParam('preset.modified',true);}");
    // After catching up, ticks are back to the meter script alone.
    EXPECT_EQ (tick().size(), 1u);
}

// The level history's frames reach a page that can take them once each, with the meters,
// in a script that nothing may replace; hidden or before the page is there, they are let go.
TEST_F (EditorRefresh, HistoryFramesGoWithTheMetersOnceWhileThePageIsShown)
{
    // Frames become three numbers each, in push order: loud gives -6, -12, 6 and silent gives
    // -120, 0, 0.
    const sv::LevelFrame loud { 0.5f, 0.25f, 0.5f }, silent { 0.0f, 1.0f, 1.0f };
    // The trailing brace closes the meter script's guard, so history is appended inside the meter
    // script rather than sent as a script of its own.
    const juce::String history = "if(SV.addHistory)SV.addHistory([-6.0,-12.0,6.0,-120.0,0.0,0.0]);}";

    tickUntilPageRequested();
    processor.levelHistory.push (loud);
    EXPECT_FALSE (tick().front().script.contains ("addHistory")); // no page yet

    announce();
    processor.levelHistory.push (loud);
    processor.levelHistory.push (silent);
    // Both frames pushed since the last tick go out together, and carrying them switches this
    // script's delivery from latestOnly to always.
    auto scripts = tick();
    ASSERT_EQ (scripts.size(), 1u);
    EXPECT_TRUE (isMeterPush (scripts.front().script));
    EXPECT_TRUE (scripts.front().script.endsWith (history)) << scripts.front().script;
    EXPECT_EQ (scripts.front().delivery, Delivery::always);

    // With no new frames the next tick is a plain meter push again.
    scripts = tick();
    EXPECT_FALSE (scripts.front().script.contains ("addHistory"));
    EXPECT_EQ (scripts.front().delivery, Delivery::latestOnly);

    // A frame pushed while hidden is discarded, not held for the first tick back on screen.
    onScreen = false;
    processor.levelHistory.push (loud);
    EXPECT_TRUE (tick().empty());
    onScreen = true;
    EXPECT_FALSE (tick().front().script.contains ("addHistory"));
}

// The page says so while the detector listens to a side chain that stays silent: after a
// second of audio with nothing on it, and no longer once the source is the input again.
TEST_F (EditorRefresh, ASilentExternalSideChainReachesThePageAfterASecondOfAudio)
{
    tickUntilPageRequested();
    announce();
    setRaw ("scSource", 1.0f);
    // This tick sends the source change's own batch, so it stays out of the later checks.
    tick();

    // At 48 kHz a 480-sample block lasts 10 ms: 50 blocks make half a second and 110 blocks pass
    // one second.
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    processor.prepareToPlay (rate, block);
    juce::AudioBuffer<float> audio (2, block);
    juce::MidiBuffer midi;
    const auto play = [&] (int blocks) {
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i)
                for (int c = 0; c < 2; ++c)
                    audio.setSample (c, i, 0.5f * (float) std::sin (0.06 * (b * block + i)));
            processor.processBlock (audio, midi);
        }
    };

    play (50);
    EXPECT_TRUE (tick().size() == 1u) << "half a second: nothing yet";
    play (60);
    auto scripts = tick();
    // After 1.1 s the missing flag turns true in a batch of its own, without preset.modified.
    ASSERT_EQ (scripts.size(), 2u);
    EXPECT_EQ (scripts[1].script, "if(window.SV){SV.setParam('sc.missing',true);}");

    // Back on the internal source, one block is enough to clear the flag, and the source and flag
    // changes arrive in one batch.
    setRaw ("scSource", 0.0f);
    play (1);
    scripts = tick();
    ASSERT_EQ (scripts.size(), 2u);
    EXPECT_EQ (scripts[1].script, "if(window.SV){SV.setParam('sc.source','Internal');SV.setParam('sc.missing',false);}");
}
