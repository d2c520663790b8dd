#include "HostGestures.h"
#include "ProcessorFixture.h"
#include "StateReader.h"

#include <set>

namespace
{
using Slot = sv::SettingSlots::Slot;

constexpr int drumBusGlue = 3, heavyLimiting = 8;

float raw (VcaProcessor& p, sv::Param param) { return p.rawValue (param); }

void set (VcaProcessor& p, sv::Param param, float value) { test::setParam (p, sv::spec (param).id, value); }

std::set<int> indicesOf (const std::vector<int>& indices) { return { indices.begin(), indices.end() }; }

int indexOf (VcaProcessor& p, sv::Param param)
{
    return p.apvts.getParameter (sv::spec (param).id)->getParameterIndex();
}

juce::MemoryBlock stateOf (VcaProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void restore (VcaProcessor& p, const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }

/** A processor whose A is "Drum Bus Glue" with the threshold moved to -30 dB and whose B
    is "Heavy Limiting 10:1", with B or A live. */
void makeTwoSlots (VcaProcessor& p, Slot live)
{
    p.setCurrentProgram (drumBusGlue);
    set (p, sv::Param::threshold, -30.0f);
    p.settingSlots.select (Slot::b);
    p.setCurrentProgram (heavyLimiting);
    p.settingSlots.select (live);
}

/** What slot A and slot B hold, each heard in turn (the processor is left on the slot it was on). */
struct Heard
{
    float thresholdA, ratioA, thresholdB, ratioB;
    int programA, programB;
};

Heard hear (VcaProcessor& p)
{
    const auto was = p.settingSlots.live();
    Heard heard {};
    p.settingSlots.select (Slot::a);
    heard.thresholdA = raw (p, sv::Param::threshold);
    heard.ratioA = raw (p, sv::Param::ratio);
    heard.programA = p.getCurrentProgram();
    p.settingSlots.select (Slot::b);
    heard.thresholdB = raw (p, sv::Param::threshold);
    heard.ratioB = raw (p, sv::Param::ratio);
    heard.programB = p.getCurrentProgram();
    p.settingSlots.select (was);
    return heard;
}
} // namespace

// Switching brings the other slot's sound back, one gesture per parameter that differs, and
// leaves how the instance runs alone; a first B is A's copy, so switching to it changes nothing.
TEST (SettingSlots, SwitchingBringsEachSlotBackWithAGesturePerChange)
{
    VcaProcessor p;
    test::HostGestures gestures;
    p.addListener (&gestures);
    p.setCurrentProgram (drumBusGlue);
    const float glueThreshold = raw (p, sv::Param::threshold), glueRatio = raw (p, sv::Param::ratio);

    gestures = {};
    p.settingSlots.select (Slot::b);
    EXPECT_TRUE (gestures.begun.empty()) << "a first B is A's copy";
    EXPECT_EQ (p.getCurrentProgram(), drumBusGlue);

    set (p, sv::Param::threshold, -40.0f);
    set (p, sv::Param::ratio, 4.0f);
    set (p, sv::Param::osLive, 1.0f); // the session's, not the slot's
    gestures = {};
    p.settingSlots.select (Slot::a);
    EXPECT_EQ (p.settingSlots.live(), Slot::a);
    EXPECT_EQ (raw (p, sv::Param::threshold), glueThreshold);
    EXPECT_EQ (raw (p, sv::Param::ratio), glueRatio);
    EXPECT_EQ (raw (p, sv::Param::osLive), 1.0f);
    EXPECT_EQ (gestures.begun, gestures.ended);
    EXPECT_EQ (indicesOf (gestures.begun), (std::set<int> { indexOf (p, sv::Param::threshold), indexOf (p, sv::Param::ratio) }));
    EXPECT_FALSE (p.settingSlots.isModified());

    p.settingSlots.select (Slot::b);
    EXPECT_NEAR (raw (p, sv::Param::threshold), -40.0f, 1e-4f);
    EXPECT_EQ (raw (p, sv::Param::ratio), 4.0f);
    EXPECT_TRUE (p.settingSlots.isModified());
    p.settingSlots.select (Slot::b);
    EXPECT_NEAR (raw (p, sv::Param::threshold), -40.0f, 1e-4f) << "selecting the live slot changes nothing";
    p.removeListener (&gestures);
}

TEST (SettingSlots, CopiesGoIntoTheOtherSlot)
{
    struct Case
    {
        const char* name;
        Slot live, from;
        Heard expected; // slot A: Drum Bus Glue at -30 dB, slot B: Heavy Limiting 10:1
    };
    const Case cases[] = {
        { "A to B heard on A", Slot::a, Slot::a, { -30.0f, 1.0f, -30.0f, 1.0f, drumBusGlue, drumBusGlue } },
        { "A to B heard on B", Slot::b, Slot::a, { -30.0f, 1.0f, -30.0f, 1.0f, drumBusGlue, drumBusGlue } },
        { "B to A heard on A", Slot::a, Slot::b, { -20.0f, 4.0f, -20.0f, 4.0f, heavyLimiting, heavyLimiting } },
        { "B to A heard on B", Slot::b, Slot::b, { -20.0f, 4.0f, -20.0f, 4.0f, heavyLimiting, heavyLimiting } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VcaProcessor p;
        makeTwoSlots (p, c.live);
        p.settingSlots.copy (c.from);
        EXPECT_EQ (p.settingSlots.live(), c.live);
        const auto heard = hear (p);
        EXPECT_NEAR (heard.thresholdA, c.expected.thresholdA, 1e-4f);
        EXPECT_EQ (heard.ratioA, c.expected.ratioA);
        EXPECT_NEAR (heard.thresholdB, c.expected.thresholdB, 1e-4f);
        EXPECT_EQ (heard.ratioB, c.expected.ratioB);
        EXPECT_EQ (heard.programA, c.expected.programA);
        EXPECT_EQ (heard.programB, c.expected.programB);
    }
}

// The mark follows the sound's parameters against the live program's values, also after the
// values went through a stored state's text.
TEST (SettingSlots, ModifiedMeansASoundParameterLeftTheProgram)
{
    VcaProcessor p;
    EXPECT_FALSE (p.settingSlots.isModified()) << "a fresh instance is at Default";
    p.setCurrentProgram (drumBusGlue);
    EXPECT_FALSE (p.settingSlots.isModified());
    set (p, sv::Param::vuRef, 3.0f);
    set (p, sv::Param::osLive, 1.0f);
    EXPECT_FALSE (p.settingSlots.isModified()) << "the session's parameters are no part of a preset";

    VcaProcessor restored;
    restore (restored, stateOf (p));
    EXPECT_EQ (restored.getCurrentProgram(), drumBusGlue);
    EXPECT_FALSE (restored.settingSlots.isModified());

    const float threshold = raw (p, sv::Param::threshold);
    set (p, sv::Param::threshold, threshold - 0.5f);
    EXPECT_TRUE (p.settingSlots.isModified());
    set (p, sv::Param::threshold, threshold);
    EXPECT_FALSE (p.settingSlots.isModified());
}

// Both slots and which was heard come back in a new instance; the parameters in the stored
// state are slot A's, so a build without slots loads A.
TEST (SettingSlots, StateKeepsBothSlotsWithAInTheParameters)
{
    for (const auto live : { Slot::a, Slot::b })
    {
        SCOPED_TRACE (live == Slot::a ? "A heard" : "B heard");
        VcaProcessor p;
        makeTwoSlots (p, live);
        const auto blob = stateOf (p);

        VcaProcessor restored;
        restore (restored, blob);
        EXPECT_EQ (restored.settingSlots.live(), live);
        EXPECT_EQ (raw (restored, sv::Param::threshold), raw (p, sv::Param::threshold));
        const auto heard = hear (restored);
        EXPECT_NEAR (heard.thresholdA, -30.0f, 1e-4f);
        EXPECT_NEAR (heard.thresholdB, -20.0f, 1e-4f);
        EXPECT_EQ (heard.ratioB, 4.0f);
        EXPECT_EQ (heard.programA, drumBusGlue);
        EXPECT_EQ (heard.programB, heavyLimiting);

        // What a build without slots reads: its parameters and program are A's.
        const auto tree = StateReader::read (blob.getData(), (int) blob.getSize());
        ASSERT_TRUE (tree.isValid());
        EXPECT_NEAR ((double) tree.getChildWithProperty ("id", "threshold").getProperty ("value"), -30.0, 1e-4);
        EXPECT_EQ ((int) tree.getProperty ("program"), drumBusGlue);
        EXPECT_EQ (tree.getNumChildren(), sv::numParameters + 1) << "the parameters, then slot B";
    }
}

// A state from before the slots loads into A with no B; one with a damaged B takes A's values
// for what it cannot read; an instance that never made a B stores what it always did.
TEST (SettingSlots, OlderAndDamagedStatesLoad)
{
    juce::MemoryBlock firstRelease;
    ASSERT_TRUE (juce::File (KELVANE_TEST_DATA "/../fuzz/seeds/state/defaults.bin").loadFileAsData (firstRelease));
    VcaProcessor old;
    restore (old, firstRelease);
    EXPECT_EQ (old.settingSlots.live(), Slot::a);
    EXPECT_FALSE (stateOf (old).toString().contains ("SLOT_B"));
    EXPECT_FALSE (stateOf (old).toString().contains ("program"));

    VcaProcessor p;
    makeTwoSlots (p, Slot::b);
    const auto stored = stateOf (p);
    auto xml = juce::AudioProcessor::getXmlFromBinary (stored.getData(), (int) stored.getSize());
    ASSERT_NE (xml, nullptr);
    auto* slotB = xml->getChildByName ("SLOT_B");
    ASSERT_NE (slotB, nullptr);
    slotB->setAttribute ("program", "lots");
    slotB->removeChildElement (slotB->getChildByAttribute ("id", "threshold"), true);
    slotB->getChildByAttribute ("id", "ratio")->setAttribute ("value", "nan");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    VcaProcessor restored;
    restore (restored, blob);
    EXPECT_EQ (restored.settingSlots.live(), Slot::b);
    EXPECT_EQ (restored.getCurrentProgram(), 0) << "a program that is no number";
    EXPECT_NEAR (raw (restored, sv::Param::threshold), -30.0f, 1e-4f) << "a missing value: A's";
    EXPECT_EQ (raw (restored, sv::Param::ratio), 1.0f) << "a value that is no number: A's";
}
