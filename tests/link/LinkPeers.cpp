// Separate processes sharing one preferences folder, each with an instance that has
// "osGlobal" on. The test process starts copies of itself as peers ("--peer"), gives
// them commands through files and reads back the state each peer reports.

#include "PluginProcessor.h"
#include "link/OsChoiceSync.h"
#include "LinkTestSupport.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>

namespace
{
using sv::OsGlobalLink;
using sv::SharedPrefs;

// The machine's monotonic clock, shared by every process: a wall clock that is set while
// the test runs (a time sync on a fresh machine) would end waits early or late.
juce::int64 nowMs() { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); }

juce::File commandFile (const juce::File& dir, int peer, int number)
{
    return dir.getChildFile ("cmd." + juce::String (peer) + "." + juce::String (number));
}

juce::File stateFile (const juce::File& dir, int peer) { return dir.getChildFile ("state." + juce::String (peer)); }

/** What a peer reports after each of its ticks: its process record, its parameters,
    its link and what it did. */
struct PeerState
{
    int commandsDone = 0, live = 0, render = 0, osLive = 0, osRender = 0, generation = 0, lastSerial = 0;
    int badReads = 0;
    juce::int64 publishedMs = 0, changedMs = 0;

    std::string text() const
    {
        std::ostringstream out;
        out << commandsDone << ' ' << live << ' ' << render << ' ' << osLive << ' ' << osRender << ' '
            << generation << ' ' << lastSerial << ' ' << badReads << ' ' << publishedMs << ' ' << changedMs;
        return out.str();
    }

    static std::optional<PeerState> fromText (const std::string& text)
    {
        PeerState s;
        std::istringstream in (text);
        if (in >> s.commandsDone >> s.live >> s.render >> s.osLive >> s.osRender >> s.generation >> s.lastSerial
            >> s.badReads >> s.publishedMs >> s.changedMs)
            return s;
        return std::nullopt;
    }

    bool holds (int liveIndex, int renderIndex) const
    {
        return live == liveIndex && render == renderIndex && osLive == liveIndex && osRender == renderIndex;
    }
};

bool holdsWholePair (const SharedPrefs::Entries& entries)
{
    return SharedPrefs::intEntry (entries, OsGlobalLink::liveKey) && SharedPrefs::intEntry (entries, OsGlobalLink::renderKey)
           && SharedPrefs::intEntry (entries, OsGlobalLink::serialKey);
}

//==============================================================================
/** The peer process: one instance with "osGlobal" on and the editor's 33 ms tick,
    which adopts the shared choice, runs the commands it finds and reports. */
class Peer : private juce::Timer
{
public:
    Peer (juce::File workDir, int peerIndex) : dir (std::move (workDir)), index (peerIndex)
    {
        processor.apvts.getParameter ("osGlobal")->setValueNotifyingHost (1.0f);
        startTimer (33);
    }

private:
    void timerCallback() override
    {
        (void) sync.adopt (false);
        runNextCommand();
        report();
        if (nowMs() > giveUpMs)
            juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    void runNextCommand()
    {
        const auto file = commandFile (dir, index, state.commandsDone);
        if (! file.existsAsFile())
            return;
        std::istringstream in (file.loadFileAsString().toStdString());
        std::string verb, slot, token;
        in >> verb;
        if (verb == "pick" && in >> slot >> token)
            pick (slot == "live" ? sv::OsChoiceSync::Slot::live : sv::OsChoiceSync::Slot::render, token);
        else if (int stormMs = 0; verb == "storm" && in >> stormMs)
            storm (stormMs);
        else if (verb == "quit")
            juce::MessageManager::getInstance()->stopDispatchLoop();
        ++state.commandsDone;
    }

    void pick (sv::OsChoiceSync::Slot slot, const std::string& token)
    {
        sync.pick (slot, juce::String::fromUTF8 (token.c_str()));
        state.publishedMs = nowMs();
    }

    /** Publishes random picks back to back, checking after each that the store
        reads whole. */
    void storm (int durationMs)
    {
        static const char* const tokens[] = { "Off", "2×", "4×", "8×", "16×", "32×", "64×", "128×" };
        std::mt19937 rng ((unsigned) index + 1);
        for (const auto end = nowMs() + durationMs; nowMs() < end;)
        {
            const auto slot = rng() % 2 == 0 ? sv::OsChoiceSync::Slot::live : sv::OsChoiceSync::Slot::render;
            pick (slot, tokens[rng() % std::size (tokens)]);
            int live = 0, render = 0, change = 0;
            if (! link.readShared (live, render, change))
                ++state.badReads;
        }
    }

    void report()
    {
        auto now = state;
        const auto& record = sv::OsGlobalChoice::instance();
        now.live = record.live;
        now.render = record.render;
        now.osLive = (int) processor.apvts.getRawParameterValue ("osLive")->load();
        now.osRender = (int) processor.apvts.getRawParameterValue ("osRender")->load();
        now.generation = link.generation;
        now.lastSerial = link.lastSerial;
        if (now.live != state.live || now.render != state.render || now.osLive != state.osLive
            || now.osRender != state.osRender)
            now.changedMs = nowMs();
        if (now.text() != state.text() || ! reported)
            stateFile (dir, index).replaceWithText (now.text()); // written aside and renamed: never torn
        state = now;
        reported = true;
    }

    const juce::File dir;
    const int index;
    VcaProcessor processor;
    OsGlobalLink& link = OsGlobalLink::instance();
    sv::OsChoiceSync sync { processor.apvts, link };
    PeerState state;
    bool reported = false;
    const juce::int64 giveUpMs = nowMs() + 60000; // a lost driver must not leave peers behind
};

/** Runs the framework once with an instance and shuts it down again, as a host does
    when it closes its last instance but keeps the plug-in loaded. */
void runAndShutDownOnce()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const VcaProcessor firstInstance;
    struct Stop : juce::Timer
    {
        void timerCallback() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }
    } stop;
    stop.startTimer (3 * OsGlobalLink::pollIntervalMs);
    juce::MessageManager::getInstance()->runDispatchLoop();
}

int runPeer (const juce::File& dir, int index, bool restartFirst)
{
    if (restartFirst)
        runAndShutDownOnce();
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        Peer peer (dir, index);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return 0;
}

//==============================================================================
/** Peers on a preferences folder of their own, driven from the test. */
class PeerGroup
{
public:
    explicit PeerGroup (int count, int restartedPeers = 0)
    {
        ::setenv (SharedPrefs::folderVariable, folder.dir.getFullPathName().toRawUTF8(), 1);
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        for (int i = 0; i < count; ++i)
        {
            juce::StringArray args { self, "--peer", folder.dir.getFullPathName(), juce::String (i) };
            if (i < restartedPeers)
                args.add ("--restart-first");
            peers.push_back (std::make_unique<juce::ChildProcess>());
            peers.back()->start (args);
        }
        commandsSent.resize ((size_t) count);
    }

    ~PeerGroup()
    {
        for (int i = 0; i < size(); ++i)
            command (i, "quit");
        for (auto& peer : peers)
            if (! peer->waitForProcessToFinish (10000))
                peer->kill();
    }

    int size() const { return (int) peers.size(); }

    void command (int peer, const std::string& text)
    {
        commandFile (folder.dir, peer, commandsSent[(size_t) peer]++).replaceWithText (juce::String::fromUTF8 (text.c_str()));
    }

    std::vector<PeerState> states() const
    {
        std::vector<PeerState> all;
        for (int i = 0; i < size(); ++i)
            if (const auto s = PeerState::fromText (stateFile (folder.dir, i).loadFileAsString().toStdString()))
                all.push_back (*s);
        return all;
    }

    /** Polls the peers' states until every peer reports and condition (peer index,
        state) holds for each; false if that does not happen within the time. */
    template <typename Condition>
    bool waitUntil (Condition condition, int timeoutMs = 10000) const
    {
        for (const auto end = nowMs() + timeoutMs;; juce::Thread::sleep (10))
        {
            const auto all = states();
            bool done = (int) all.size() == size();
            for (size_t i = 0; done && i < all.size(); ++i)
                done = condition (i, all[i]);
            if (done)
                return true;
            if (nowMs() > end)
                return false;
        }
    }

    /** Waits until every peer has run the commands sent to it. */
    bool waitForCommands() const
    {
        return waitUntil ([this] (size_t i, const PeerState& s) { return s.commandsDone >= commandsSent[i]; });
    }

    SharedPrefs::Entries stored() const { return SharedPrefs (prefsFile()).read(); }
    juce::File prefsFile() const { return SharedPrefs::fileForDomain (OsGlobalLink::domain); }

    /** Gives every peer's link a few chances to poll the store. */
    static void letLinksPoll() { juce::Thread::sleep (4 * OsGlobalLink::pollIntervalMs); }

private:
    TempFolder folder;
    std::vector<std::unique_ptr<juce::ChildProcess>> peers;
    std::vector<int> commandsSent;
};

SharedPrefs::Entries pairEntries (int live, int render, int serial)
{
    return { { OsGlobalLink::liveKey, std::to_string (live) },
             { OsGlobalLink::renderKey, std::to_string (render) },
             { OsGlobalLink::serialKey, std::to_string (serial) } };
}

auto holding (int live, int render)
{
    return [=] (size_t, const PeerState& s) { return s.holds (live, render); };
}

/** Peer 0 picks 64x render and then 8x live; every other peer must follow in record
    and parameters within a second of the second pick. */
void expectPickReachesEveryPeer (PeerGroup& group)
{
    ASSERT_TRUE (group.waitUntil (holding (2, 4)));
    group.command (0, "pick render 64×");
    group.command (0, "pick live 8×");

    ASSERT_TRUE (group.waitUntil (holding (3, 6)));
    const auto all = group.states();
    for (size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "peer " << i);
        EXPECT_TRUE (all[i].holds (3, 6));
        EXPECT_EQ (all[i].lastSerial, 2);
        if (i > 0)
        {
            EXPECT_LE (all[i].changedMs - all[0].publishedMs, 1000);
        }
    }
    EXPECT_EQ (group.stored(), pairEntries (3, 6, 2));
}

/** Lets every peer's link poll the store a few times; none may take anything. */
void expectPollingChangesNothing (const PeerGroup& group, int live, int render)
{
    const auto before = group.states();
    PeerGroup::letLinksPoll();
    const auto after = group.states();
    ASSERT_EQ (before.size(), (size_t) group.size());
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "peer " << i);
        EXPECT_TRUE (after[i].holds (live, render));
        EXPECT_EQ (after[i].generation, before[i].generation);
    }
}
} // namespace

//==============================================================================
class PickAcrossProcesses : public ::testing::TestWithParam<int>
{
};

TEST_P (PickAcrossProcesses, ReachesEveryOtherProcessWithinASecond)
{
    PeerGroup group (GetParam());
    expectPickReachesEveryPeer (group);
}

INSTANTIATE_TEST_SUITE_P (LinkAcrossProcesses, PickAcrossProcesses, ::testing::Values (2, 8));

TEST (LinkAcrossProcesses, AStoreWithTextForALiveIndexIsIgnoredEntirely)
{
    PeerGroup group (2);
    ASSERT_TRUE (group.waitUntil (holding (2, 4)));
    group.prefsFile().replaceWithText ("osGlobalLive=fast\nosGlobalRender=6\nosGlobalSerial=77\n", false, false, "\n");
    expectPollingChangesNothing (group, 2, 4);

    // The peers were polling all along: a whole pair is taken at once.
    group.command (1, "pick live 2×");
    EXPECT_TRUE (group.waitUntil (holding (1, 4)));
    EXPECT_EQ (group.stored(), pairEntries (1, 4, 78));
}

TEST (LinkAcrossProcesses, DeletingTheStoreIsHarmlessUntilTheNextPickRecreatesIt)
{
    PeerGroup group (2);
    expectPickReachesEveryPeer (group);
    ASSERT_TRUE (group.prefsFile().deleteFile());
    expectPollingChangesNothing (group, 3, 6);

    group.command (1, "pick render 32×");
    EXPECT_TRUE (group.waitUntil (holding (3, 5)));
    EXPECT_EQ (group.stored(), pairEntries (3, 5, 3));
}

TEST (LinkAcrossProcesses, EightProcessesPublishingInATightLoopEndAgreeing)
{
    PeerGroup group (8);
    expectPickReachesEveryPeer (group);
    for (int i = 0; i < group.size(); ++i)
        group.command (i, "storm 3000");

    // Read along while they publish: every read must find a whole pair.
    const SharedPrefs store (group.prefsFile());
    int reads = 0, badReads = 0;
    const auto end = nowMs() + 3000;
    for (; nowMs() < end; ++reads)
        badReads += holdsWholePair (store.read()) ? 0 : 1;
    EXPECT_GT (reads, 100);
    EXPECT_EQ (badReads, 0);

    ASSERT_TRUE (group.waitForCommands());
    const auto last = store.read();
    ASSERT_TRUE (holdsWholePair (last));
    const int live = *SharedPrefs::intEntry (last, OsGlobalLink::liveKey);
    const int render = *SharedPrefs::intEntry (last, OsGlobalLink::renderKey);
    const int serial = *SharedPrefs::intEntry (last, OsGlobalLink::serialKey);
    EXPECT_GT (serial, 100); // the loop did publish, many times

    EXPECT_TRUE (group.waitUntil ([&] (size_t, const PeerState& s) { return s.holds (live, render) && s.lastSerial == serial; }));
    const auto all = group.states();
    ASSERT_EQ (all.size(), 8u);
    for (size_t i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "peer " << i);
        EXPECT_TRUE (all[i].holds (live, render));
        EXPECT_EQ (all[i].lastSerial, serial);
        EXPECT_EQ (all[i].badReads, 0);
    }
}

TEST (LinkAcrossProcesses, KeepsPollingAfterTheFrameworkRestarts)
{
    PeerGroup group (2, 1); // peer 0 ran and shut the framework down once before
    expectPickReachesEveryPeer (group);
    group.command (1, "pick live 16×");
    EXPECT_TRUE (group.waitUntil (holding (4, 6)));
}

//==============================================================================
int main (int argc, char** argv)
{
    if (argc >= 4 && juce::String (argv[1]) == "--peer")
        return runPeer (juce::File (argv[2]), juce::String (argv[3]).getIntValue(),
                        argc >= 5 && juce::String (argv[4]) == "--restart-first");

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
