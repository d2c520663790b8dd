/*
 * Tests how choices of oversampling made on the page reach this instance's parameters and the
 * shared record. tokenToIndex turns a label into a choice index. pick sets this instance's
 * "osLive" or "osRender", and only with "osGlobal" on does it also publish both indices through
 * the link. adopt copies the record into the parameters once per link generation, or again when
 * forced, and skips indices a parameter cannot hold. Each fixture test starts with the record at
 * live 2, render 4 and a store file that does not exist yet.
 */
#include "PluginProcessor.h"
#include "link/OsChoiceSync.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>

using sv::OsChoiceSync;

TEST (OsChoiceSync, TokensCountOnlyTheirDigits)
{
    // Only the digits of a token count, so "x4", "4x" and "4×" all give 2, and "1 2 8" gives what
    // "128" gives; a token without digits, and "1x", give 0.
    const struct { const char* token; int index; } cases[] = {
        { "4×", 2 }, { "4x", 2 }, { "4", 2 }, { "x4", 2 }, { "Off", 0 }, { "", 0 }, { "1x", 0 },
        { "2×", 1 }, { "3x", 1 }, { "16x", 4 }, { "128×", 7 }, { "100", 6 }, { "256", 8 },
        { "1 2 8", 7 }, { "99999999999999999999999", 40 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.token);
        EXPECT_EQ (OsChoiceSync::tokenToIndex (juce::String::fromUTF8 (c.token)), c.index);
    }
}

namespace
{
/** One instance, its page-side sync and a link on a store of its own. */
class OsChoiceSyncInstance : public SharedStoreTest
{
protected:
    int index (const char* id) { return (int) processor.apvts.getRawParameterValue (id)->load(); }

    void setGlobal (bool on) { processor.apvts.getParameter ("osGlobal")->setValueNotifyingHost (on ? 1.0f : 0.0f); }

    // Members are built in declaration order, so the link and the processor exist before sync
    // takes references to the processor's state and to the link.
    sv::OsGlobalLink link { sv::SharedPrefs (file) };
    VcaProcessor processor;
    OsChoiceSync sync { processor.apvts, link };
};
} // namespace

TEST_F (OsChoiceSyncInstance, WithGlobalOffAPickChangesOnlyThisInstance)
{
    sync.pick (OsChoiceSync::Slot::live, juce::String::fromUTF8 ("8×"));
    EXPECT_EQ (index ("osLive"), 3);
    // With the option off, the store file is never created.
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (link.generation, 0);
    EXPECT_EQ (record.live, 2);
}

TEST_F (OsChoiceSyncInstance, WithGlobalOnAPickPublishesBothIndices)
{
    setGlobal (true);
    sync.pick (OsChoiceSync::Slot::live, juce::String::fromUTF8 ("8×"));
    EXPECT_EQ (index ("osLive"), 3);
    EXPECT_EQ (sv::SharedPrefs (file).read(),
               (sv::SharedPrefs::Entries { { "osGlobalLive", "3" }, { "osGlobalRender", "4" }, { "osGlobalSerial", "1" } }));

    sync.pick (OsChoiceSync::Slot::render, "64x");
    EXPECT_EQ (index ("osRender"), 6);
    EXPECT_EQ (sv::SharedPrefs (file).read(),
               (sv::SharedPrefs::Entries { { "osGlobalLive", "3" }, { "osGlobalRender", "6" }, { "osGlobalSerial", "2" } }));
    EXPECT_EQ (link.generation, 2);
}

TEST_F (OsChoiceSyncInstance, AdoptionSkipsIndicesOutsideAParametersChoices)
{
    setGlobal (true);
    record.live = 7; // "osLive" stops at 16x, index 4
    record.render = 6;
    // Bumping the generation is what marks the record as new for adopt.
    ++link.generation;

    EXPECT_TRUE (sync.adopt (false));
    EXPECT_EQ (index ("osLive"), 2);
    EXPECT_EQ (index ("osRender"), 6);
}

TEST_F (OsChoiceSyncInstance, AdoptsOncePerGenerationUnlessForced)
{
    setGlobal (true);
    EXPECT_TRUE (sync.adopt (false)); // a new editor takes the record on its first tick
    record.live = 1;
    // The generation has not moved, so the changed record is left alone until adoption is forced.
    EXPECT_FALSE (sync.adopt (false));
    EXPECT_EQ (index ("osLive"), 2);

    EXPECT_TRUE (sync.adopt (true));
    EXPECT_EQ (index ("osLive"), 1);

    record.live = 3;
    ++link.generation;
    EXPECT_TRUE (sync.adopt (false));
    EXPECT_EQ (index ("osLive"), 3);
}

TEST_F (OsChoiceSyncInstance, WithGlobalOffAdoptionChangesNothingAndCountsAsSeen)
{
    record.live = 0;
    record.render = 7;
    ++link.generation;

    // With global off, adopt returns false but still marks this generation as seen, which is why
    // the unforced adopt after switching on also returns false.
    EXPECT_FALSE (sync.adopt (false));
    EXPECT_EQ (index ("osLive"), 2);
    EXPECT_EQ (index ("osRender"), 4);

    setGlobal (true); // as the page does: switch on, then adopt with force
    EXPECT_FALSE (sync.adopt (false));
    EXPECT_TRUE (sync.adopt (true));
    EXPECT_EQ (index ("osLive"), 0);
    EXPECT_EQ (index ("osRender"), 7);
}
