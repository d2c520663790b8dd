#include "dsp/OsRack.h"
#include "link/LinkTestSupport.h"
#include "link/OsGlobalLink.h"

#include <gtest/gtest.h>

namespace
{
/** Prepared racks, with the process-wide choice put back afterwards so that the order of
    the tests does not matter. */
struct OsRackTest : ::testing::Test
{
    sv::OsRack rack, other;
    int savedLive = 0, savedRender = 0;

    void SetUp() override
    {
        savedLive = sv::OsGlobalChoice::instance().live;
        savedRender = sv::OsGlobalChoice::instance().render;
        rack.prepare (48000.0, 64, 2);
        other.prepare (48000.0, 64, 2);
    }

    void TearDown() override
    {
        sv::OsGlobalChoice::instance().live = savedLive;
        sv::OsGlobalChoice::instance().render = savedRender;
        sv::OsGlobalRequest::instance().take(); // no wish of these racks reaches a later test's link
    }

    /** Largest output magnitude when the active oversampler runs a block of silence:
        non-zero only while it still rings from earlier input. */
    float ringingOfActive()
    {
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        juce::dsp::AudioBlock<float> block (silence);
        rack.active().processSamplesUp (block);
        rack.active().processSamplesDown (block);
        return silence.getMagnitude (0, 64);
    }

    void feedNoise()
    {
        juce::AudioBuffer<float> noise (2, 64);
        juce::Random random (3);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                noise.setSample (c, i, random.nextFloat() - 0.5f);
        juce::dsp::AudioBlock<float> block (noise);
        rack.active().processSamplesUp (block);
        rack.active().processSamplesDown (block);
    }
};
} // namespace

TEST_F (OsRackTest, ChoosesLiveOrRenderAndClamps)
{
    const struct { int live, render; bool offline; int expected; } cases[] = {
        { 4, 1, false, 4 },  // 16x while playing
        { 4, 4, true, 4 },   // the render choice while bouncing
        { 1, 7, true, 7 },   // 128x offline
        { -3, 2, false, 0 }, // clamped up to off
        { 9, 2, false, 4 },  // live stops at 16x
        { 1, 9, true, 7 },   // render stops at 128x
        { 1, -3, true, 0 },
        { 0, 5, false, 0 },
    };
    for (const auto& c : cases)
    {
        rack.selectIndex (c.live, c.render, false, c.offline);
        EXPECT_EQ (rack.getIndex(), c.expected) << c.live << " / " << c.render << (c.offline ? " offline" : " live");
    }
}

TEST_F (OsRackTest, ReportsNoLatencyWhenOffAndAWholeNumberOtherwise)
{
    rack.selectIndex (0, 0, false, false);
    EXPECT_EQ (rack.latencySamples(), 0);
    int previous = 0;
    for (int index = 1; index <= 7; ++index)
    {
        rack.selectIndex (1, index, false, true);
        const float exact = rack.active().getLatencyInSamples();
        EXPECT_EQ (exact, std::round (exact)) << "integer latency mode, index " << index;
        EXPECT_EQ (rack.latencySamples(), (int) exact);
        EXPECT_GE (rack.latencySamples(), previous);
        previous = rack.latencySamples();
    }
}

TEST_F (OsRackTest, TurningGlobalOnAsksToShareEvenUnchangedValuesAndNeverWritesTheRecord)
{
    auto& shared = sv::OsGlobalChoice::instance();
    auto& request = sv::OsGlobalRequest::instance();
    shared.live = 2;
    shared.render = 4;
    const int count = shared.changeCount;
    using Wish = std::optional<std::pair<int, int>>;

    rack.selectIndex (2, 4, true, false);
    EXPECT_EQ (request.take(), (Wish { { 2, 4 } }));
    rack.selectIndex (2, 4, true, false);
    EXPECT_EQ (request.take(), Wish {}) << "nothing changed, nothing asked";
    rack.selectIndex (3, 4, true, false);
    EXPECT_EQ (request.take(), (Wish { { 3, 4 } }));
    EXPECT_EQ (rack.getIndex(), 3) << "its own choice plays at once";

    // Asked for clamped; the remembered values are not.
    rack.selectIndex (9, -2, true, false);
    EXPECT_EQ (request.take(), (Wish { { 4, 0 } }));
    rack.selectIndex (9, -2, true, false);
    EXPECT_EQ (request.take(), Wish {});

    EXPECT_EQ (shared.changeCount, count);
    EXPECT_EQ (shared.live, 2);
    EXPECT_EQ (shared.render, 4);
}

TEST_F (OsRackTest, GlobalFollowsAnotherInstanceOnceTheLinkSharesItAndResetsTheNewOversampler)
{
    TempFolder folder;
    sv::OsGlobalLink link { sv::SharedPrefs (folder.file ("prefs")) };
    rack.selectIndex (3, 4, false, false);
    feedNoise(); // leaves 8x ringing
    rack.selectIndex (1, 4, false, false);

    rack.selectIndex (1, 4, true, false); // global on: asks to share 2x
    link.timerCallback();
    ASSERT_EQ (rack.getIndex(), 1);
    other.selectIndex (3, 4, true, false); // another instance chooses 8x
    rack.selectIndex (1, 4, true, false);
    EXPECT_EQ (rack.getIndex(), 1) << "not shared yet";
    link.timerCallback(); // the message thread shares it
    rack.selectIndex (1, 4, true, false);  // unchanged own values: follow the record
    EXPECT_EQ (rack.getIndex(), 3);
    EXPECT_EQ (ringingOfActive(), 0.0f) << "the newly chosen oversampler starts clean";

    // With global off the record is ignored again.
    other.selectIndex (4, 4, true, false);
    link.timerCallback();
    rack.selectIndex (1, 4, false, false);
    EXPECT_EQ (rack.getIndex(), 1);
}

TEST_F (OsRackTest, ReturningToTheSameIndexDoesNotReset)
{
    rack.selectIndex (2, 4, false, false);
    feedNoise();
    rack.selectIndex (2, 4, false, false);
    EXPECT_GT (ringingOfActive(), 0.0f);
}
