/*
 * Tests the link between the process-wide record and the shared preferences store. Construction
 * reads a stored pair into the record as it is. publish clamps a pair, writes it with the next
 * change number and bumps the generation. timerCallback rereads the store and adopts any pair
 * whose number differs from the last one it wrote or read, and it also takes the latest pair an
 * instance posted to OsGlobalRequest. A store counts only when all three keys hold exact integers.
 */
#include "link/OsGlobalLink.h"
#include "LinkTestSupport.h"
#include "link/OsGlobalRequest.h"

#include <gtest/gtest.h>
#include <climits>

using sv::OsGlobalLink;
using sv::SharedPrefs;

namespace
{
class OsGlobalLinkStore : public SharedStoreTest
{
protected:
    // Writes the text byte for byte, so a case can leave off the final newline.
    void writeStore (const std::string& text) { file.replaceWithData (text.data(), text.size()); }

    // The well-formed store layout: one key=value per line, each line ended by a newline.
    void writePair (int live, int render, int serial)
    {
        writeStore ("osGlobalLive=" + std::to_string (live) + "\nosGlobalRender=" + std::to_string (render)
                    + "\nosGlobalSerial=" + std::to_string (serial) + "\n");
    }

    SharedPrefs::Entries stored() const { return SharedPrefs (file).read(); }
};

SharedPrefs::Entries pairEntries (int live, int render, int serial)
{
    return { { "osGlobalLive", std::to_string (live) },
             { "osGlobalRender", std::to_string (render) },
             { "osGlobalSerial", std::to_string (serial) } };
}
} // namespace

TEST_F (OsGlobalLinkStore, ConstructionTakesAStoredPairAsItIs)
{
    // These values lie outside the choices, yet they are taken unclamped.
    writePair (9, -2, 41);
    OsGlobalLink link { SharedPrefs (file) };
    EXPECT_EQ (recordPair(), std::make_pair (9, -2));
    EXPECT_EQ (link.lastSerial, 41);
    EXPECT_EQ (link.generation, 1);
}

TEST_F (OsGlobalLinkStore, ConstructionWithoutAStoreKeepsTheRecord)
{
    OsGlobalLink link { SharedPrefs (file) };
    EXPECT_EQ (recordPair(), std::make_pair (2, 4));
    EXPECT_EQ (link.lastSerial, 0);
    EXPECT_EQ (link.generation, 0);
}

TEST_F (OsGlobalLinkStore, PublishClampsWritesTheNextNumberAndBumpsGeneration)
{
    OsGlobalLink link { SharedPrefs (file) };
    // Live clamps to 0..4 and render to 0..7: -3 becomes 0, and 9 becomes 4 for live and 7 for
    // render.
    const struct { int live, render, sharedLive, sharedRender; } cases[] = {
        { 3, 6, 3, 6 }, { -3, 9, 0, 7 }, { 9, -1, 4, 0 }, { 4, 7, 4, 7 },
    };
    // With no store the numbers start from 0, so the four cases write 1 to 4.
    int serial = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.live << ", " << c.render);
        const int generation = link.generation;
        link.publish (c.live, c.render);
        ++serial;
        EXPECT_EQ (recordPair(), std::make_pair (c.sharedLive, c.sharedRender));
        EXPECT_EQ (stored(), pairEntries (c.sharedLive, c.sharedRender, serial));
        EXPECT_EQ (link.lastSerial, serial);
        EXPECT_EQ (link.generation, generation + 1);
    }
}

TEST_F (OsGlobalLinkStore, NeverReadoptsItsOwnPublication)
{
    OsGlobalLink link { SharedPrefs (file) };
    link.publish (1, 5);
    // Had the timer re-read its own publication, live would go back to 1.
    record.live = 3; // the audio path of another instance moved on meanwhile
    const int generation = link.generation;

    link.timerCallback();
    EXPECT_EQ (recordPair(), std::make_pair (3, 5));
    EXPECT_EQ (link.generation, generation);
}

TEST_F (OsGlobalLinkStore, AdoptsAnyOtherNumberHigherOrLower)
{
    OsGlobalLink link { SharedPrefs (file) };
    link.publish (1, 1);
    // Any number other than lastSerial is adopted, whether it is above or below; serial & 3 keeps
    // live within 0..3, for example 7 & 3 is 3.
    for (const int serial : { 7, 3, -5 })
    {
        SCOPED_TRACE (serial);
        const int generation = link.generation;
        writePair (serial & 3, 6, serial);
        link.timerCallback();
        EXPECT_EQ (recordPair(), std::make_pair (serial & 3, 6));
        EXPECT_EQ (link.lastSerial, serial);
        EXPECT_EQ (link.generation, generation + 1);
    }
}

TEST_F (OsGlobalLinkStore, WritersThatHaveNotSeenEachOtherStillEndAgreeing)
{
    // Both start from the same number; the second numbers its pair after the first's,
    // so the first takes it instead of treating it as its own.
    OsGlobalLink first { SharedPrefs (file) }, second { SharedPrefs (file) };
    first.publish (1, 1);
    second.publish (3, 6);
    // The store holds 2, not second's own lastSerial 0 plus 1, so publish numbers its pair after
    // what the store already holds.
    EXPECT_EQ (stored(), pairEntries (3, 6, 2));

    // Moving the record away from the pair shows that the timer really read the store again.
    record.live = 0;
    first.timerCallback();
    EXPECT_EQ (first.lastSerial, 2);
    EXPECT_EQ (recordPair(), std::make_pair (3, 6));
}

TEST_F (OsGlobalLinkStore, IgnoresAStoreUnlessAllThreeKeysAreExactIntegers)
{
    // In turn: a word, a decimal, a number beyond 32 bits, a missing key, a last line without its
    // newline, and text that is not key=value lines.
    const char* const unusable[] = {
        "osGlobalLive=fast\nosGlobalRender=6\nosGlobalSerial=9\n",
        "osGlobalLive=1.5\nosGlobalRender=6\nosGlobalSerial=9\n",
        "osGlobalLive=1\nosGlobalRender=6\nosGlobalSerial=4294967297\n",
        "osGlobalLive=1\nosGlobalSerial=9\n",
        "osGlobalLive=1\nosGlobalRender=6\nosGlobalSerial=9",
        "<plist><dict/></plist>\n",
    };
    OsGlobalLink link { SharedPrefs (file) };
    for (const auto* text : unusable)
    {
        SCOPED_TRACE (text);
        writeStore (text);
        int live = -1, render = -1, change = -1;
        EXPECT_FALSE (link.readShared (live, render, change));
        link.timerCallback();
        EXPECT_EQ (recordPair(), std::make_pair (2, 4));
        // The generation stays 0 throughout, because nothing was ever adopted.
        EXPECT_EQ (link.generation, 0);
    }
}

TEST_F (OsGlobalLinkStore, DeletingTheStoreChangesNothingUntilTheNextPublication)
{
    OsGlobalLink link { SharedPrefs (file) };
    link.publish (3, 6);
    ASSERT_TRUE (file.deleteFile());
    const int generation = link.generation;

    link.timerCallback();
    EXPECT_EQ (recordPair(), std::make_pair (3, 6));
    EXPECT_EQ (link.generation, generation);

    // With the store gone, the next number follows lastSerial 1, so the pair is written as 2.
    link.publish (1, 2);
    EXPECT_EQ (stored(), pairEntries (1, 2, 2));
}

TEST_F (OsGlobalLinkStore, ChangeNumbersWrapAtTheEndOfTheRange)
{
    writePair (1, 1, INT_MAX);
    OsGlobalLink link { SharedPrefs (file) };
    link.publish (2, 2);
    // INT_MAX plus one wraps to INT_MIN, which differs from any earlier number.
    EXPECT_EQ (link.lastSerial, INT_MIN);
    EXPECT_EQ (stored(), pairEntries (2, 2, INT_MIN));
}

TEST_F (OsGlobalLinkStore, PublishingKeepsTheDomainsOtherEntries)
{
    writeStore ("fooGlobalMode=warm\n");
    OsGlobalLink link { SharedPrefs (file) };
    link.publish (3, 4);
    auto expected = pairEntries (3, 4, 1);
    expected["fooGlobalMode"] = "warm";
    EXPECT_EQ (stored(), expected);
}

TEST_F (OsGlobalLinkStore, TimerSharesTheLatestChoiceAnInstancePostedOnce)
{
    OsGlobalLink link { SharedPrefs (file) };
    auto& request = sv::OsGlobalRequest::instance();
    // Both pairs are posted before a tick, so only the later one reaches the record and the store.
    request.post (0, 7);
    request.post (3, 6); // the later wish replaces the earlier one
    const int count = record.changeCount, generation = link.generation;

    link.timerCallback();
    EXPECT_EQ (recordPair(), std::make_pair (3, 6));
    EXPECT_EQ (stored(), pairEntries (3, 6, 1));
    EXPECT_EQ (record.changeCount, count + 1);
    EXPECT_EQ (link.generation, generation + 1);

    // The first tick consumed the request, so the store keeps serial 1 and changeCount has moved
    // only once.
    link.timerCallback();
    EXPECT_EQ (stored(), pairEntries (3, 6, 1)) << "taken once";
    EXPECT_EQ (record.changeCount, count + 1);
}
