/*
 * Tests for the editor's tick-driven refresh of its web view, driven through the fixture's tick(),
 * which returns the scripts evaluated on the recording view during that tick. A timeline is
 * checked: the page is requested once, then the hook and style scripts repeat every tick while it
 * loads. Once the page's answer arrives, fixed windows of hook, style and parameter-sync scripts
 * run, each counted from that answer, with a meter push leading every tick. Further tests pin the
 * exact meter and sync script texts, the VU reference table, which paths serve the embedded page,
 * and the window's fixed size.
 */
#include "EditorFixture.h"

#include <BinaryData.h>

#include <cmath>

using Delivery = sv::WebView::Delivery;

namespace
{
// Scripts are recognised by their leading text only, so any values after the prefix still match.
bool isMeterPush (const juce::String& s) { return s.startsWith ("if(window.SV){SV.setVU("); }
bool isSync (const juce::String& s) { return s.startsWith ("if(window.SV){SV.setParam("); }

// Counts exact whole-script matches, so a script evaluated twice in one tick counts 2.
int count (const std::vector<RecordingWebView::Evaluated>& scripts, const juce::String& exact)
{
    return (int) std::count_if (scripts.begin(), scripts.end(), [&] (const auto& e) { return e.script == exact; });
}
} // namespace

using EditorRefresh = EditorFixture;

// Ticks 1 to 15 do nothing, tick 16 requests the page, and no later tick requests it again even
// 200 ticks on.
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

TEST_F (EditorRefresh, StartUpScriptsRunInTheirWindowsCountedFromThePagesAnswer)
{
    tickUntilPageRequested();

    // A page still loading: the hook and the style are tried on every tick, nothing is synced.
    constexpr int loadingTicks = 150;
    // With no answer from the page, this repeats for as long as it loads: 150 ticks here, with no
    // sign of a limit.
    for (int i = 0; i < loadingTicks; ++i)
    {
        SCOPED_TRACE ("loading tick " + std::to_string (i));
        const auto scripts = tick();
        EXPECT_EQ (count (scripts, WebUiEditor::hookScript), 1);
        EXPECT_EQ (count (scripts, WebUiEditor::embedStyleScript), 1);
        EXPECT_EQ (std::count_if (scripts.begin(), scripts.end(), [] (const auto& e) { return isSync (e.script); }), 0);
    }

    // The tick that brings the hook's answer is the windows' first.
    for (int pageTick = 0; pageTick < 120; ++pageTick)
    {
        SCOPED_TRACE ("page tick " + std::to_string (pageTick));
        // This message stands for the hook's answer, so this tick becomes tick 0 of every start-up
        // window below.
        if (pageTick == 0)
            send ("__warmup__", 0);
        const auto scripts = tick();

        ASSERT_FALSE (scripts.empty());
        // The meter push leads each tick and is the only script that may be dropped for a newer
        // one; all the others must be delivered.
        EXPECT_TRUE (isMeterPush (scripts.front().script));
        EXPECT_EQ (scripts.front().delivery, Delivery::latestOnly);
        // Windows are inclusive: the hook runs for 60 ticks (0 to 59), the style for 45 (0 to 44),
        // and a sync for 27 (ticks 4 to 30).
        EXPECT_EQ (count (scripts, WebUiEditor::hookScript), pageTick <= 59 ? 1 : 0);
        EXPECT_EQ (count (scripts, WebUiEditor::embedStyleScript), pageTick <= 44 ? 1 : 0);
        const auto syncs = std::count_if (scripts.begin(), scripts.end(), [] (const auto& e) { return isSync (e.script); });
        EXPECT_EQ (syncs, pageTick >= 4 && pageTick <= 30 ? 1 : 0);

        for (size_t i = 1; i < scripts.size(); ++i)
            EXPECT_EQ (scripts[i].delivery, Delivery::always) << "only meter pushes may be replaced";
    }
}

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
        // The reference is set by choice index: 0 is -18 dB and 4 is -30 dB, so -300 in reads
        // -300+30+3 = -267.0.
        setRaw ("vuRef", (float) c.vuRefIndex);
        processor.meterInDb = c.inDb;
        processor.meterOutDb = c.outDb;
        processor.meterGrDb = c.grDb;
        // Only the first script of the tick is checked, since the meter push always leads.
        EXPECT_EQ (tick().front().script, c.expected);
    }
}

TEST_F (EditorRefresh, SyncCarriesEveryValueInItsFormat)
{
    // Each value has its own format: gains and attack with two decimals, threshold, release and
    // filter with one, mix with three. Ratio is a quoted choice name, the switches are booleans,
    // and vu.ref is the reference in whole dB.
    EXPECT_EQ (syncScript(), "if(window.SV){SV.setParam('input.gain',0.00);SV.setParam('output.gain',0.00);"
                             "SV.setParam('comp.threshold',-18.0);SV.setParam('comp.attack',5.00);"
                             "SV.setParam('comp.release',200.0);SV.setParam('sc.hpfilter',20.0);"
                             "SV.setParam('mix.wetdry',1.000);SV.setParam('comp.ratio','4');"
                             "SV.setParam('os.global',false);SV.setParam('vu.ref',-18);"
                             "SV.setParam('assist.intensity',1);SV.setParam('help.tooltips',false);}");

    setRaw ("inputGain", -3.4f);
    // With auto release on, the release is sent as the text 'AUTO' instead of its number.
    setRaw ("releaseAuto", 1.0f);
    setRaw ("ratio", 0.0f);
    setRaw ("mixWetDry", 0.5f);
    setRaw ("osGlobal", 1.0f);
    setRaw ("vuRef", 4.0f);
    setRaw ("assistDepth", 2.0f);
    // Tooltips come from a processor field, not from a parameter, yet the sync still carries them.
    processor.showTooltips = true;

    EXPECT_EQ (syncScript(), "if(window.SV){SV.setParam('input.gain',-3.40);SV.setParam('output.gain',0.00);"
                             "SV.setParam('comp.threshold',-18.0);SV.setParam('comp.attack',5.00);"
                             "SV.setParam('comp.release','AUTO');SV.setParam('sc.hpfilter',20.0);"
                             "SV.setParam('mix.wetdry',0.500);SV.setParam('comp.ratio','1.5');"
                             "SV.setParam('os.global',true);SV.setParam('vu.ref',-30);"
                             "SV.setParam('assist.intensity',2);SV.setParam('help.tooltips',true);}");
}

TEST_F (EditorRefresh, VuReferenceFollowsTheChoice)
{
    // Each choice step lowers the reference by 3 dB.
    const double expected[] = { -18.0, -21.0, -24.0, -27.0, -30.0 };
    for (int i = 0; i < 5; ++i)
    {
        setRaw ("vuRef", (float) i);
        EXPECT_EQ (editor->vuRefDb(), expected[i]);
    }
}

TEST_F (EditorRefresh, AParameterChangedAfterTheStartUpWindowIsNotPushed)
{
    tickUntilPageRequested();
    // No page answer is sent here; 31 ticks is the length of the sync window's span in the
    // start-up test.
    for (int i = 0; i < 31; ++i)
        tick();

    // A change made after these ticks must never produce a sync on any later tick.
    setRaw ("threshold", -30.0f);
    for (int i = 0; i < 200; ++i)
        for (const auto& e : tick())
            EXPECT_FALSE (isSync (e.script));
}

// Only the root, the empty path and paths whose last segment has no dot are served. "/a.b/c" is
// served because only its last segment counts; "x.y" is not. Each served path returns the same
// embedded HTML byte for byte.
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
        ASSERT_EQ ((int) resource->data.size(), BinaryData::Kelvane_embed_htmlSize);
        EXPECT_EQ (std::memcmp (resource->data.data(), BinaryData::Kelvane_embed_html, resource->data.size()), 0);
    }
}

TEST (EditorPage, ResourceTableLookups)
{
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("Kelvane_embed_html", size), BinaryData::Kelvane_embed_html);
    EXPECT_EQ (size, BinaryData::Kelvane_embed_htmlSize);

    // A near-miss name, an empty name and a null pointer all return nullptr and set the size to 0.
    for (const char* other : { "Kelvane_embed_htm", "", static_cast<const char*> (nullptr) })
    {
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (other, size), nullptr);
        EXPECT_EQ (size, 0);
    }

    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("Kelvane_embed_html"), "Kelvane embed.html");
    // The original filename is looked up by resource identifier only, not by the filename itself.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("Kelvane embed.html"), nullptr);
}

// The editor is 1024 by 512 and cannot be resized. The view covers it exactly, and neither takes
// keyboard focus.
TEST_F (EditorRefresh, IsAFixedSizeWindowCoveredByTheView)
{
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 512);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_EQ (view->getBounds(), editor->getLocalBounds());
    EXPECT_FALSE (editor->getWantsKeyboardFocus());
    EXPECT_FALSE (view->getWantsKeyboardFocus());
}
