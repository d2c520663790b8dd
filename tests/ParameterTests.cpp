#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
struct FloatCase
{
    const char* id;
    const char* name;
    float start, end, interval, defaultValue;
    const char* unit;
};

juce::RangedAudioParameter& param (VcaProcessor& p, const char* id)
{
    auto* found = p.apvts.getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}
} // namespace

TEST (Parameters, AreTheFourteenInHostOrder)
{
    VcaProcessor p;
    const char* expected[] = { "inputGain", "outputGain", "threshold", "attack", "release", "releaseAuto", "scHpFreq",
                               "ratio", "mixWetDry", "osLive", "osRender", "osGlobal", "vuRef", "assistDepth" };
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 14);
    for (int i = 0; i < 14; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), expected[i]);
        EXPECT_EQ (withId->getVersionHint(), 0);
        EXPECT_TRUE (withId->isAutomatable());
        EXPECT_FALSE (withId->isMetaParameter());
    }
}

TEST (Parameters, FloatRangesDefaultsAndUnits)
{
    const FloatCase cases[] = {
        { "inputGain", "Input Gain", -24, 24, 0.1f, 0, "dB" },
        { "outputGain", "Output Gain", -24, 24, 0.1f, 0, "dB" },
        { "threshold", "Threshold", -48, 0, 0.1f, -18, "dB" },
        { "attack", "Attack", 0.1f, 100, 0, 5, "ms" },
        { "release", "Release", 50, 2000, 0, 200, "ms" },
        { "scHpFreq", "SC HP Filter", 20, 500, 0, 20, "Hz" },
        { "mixWetDry", "Mix", 0, 1, 0.001f, 1, "" },
    };
    VcaProcessor p;
    for (const auto& c : cases)
    {
        auto& prm = param (p, c.id);
        const auto& range = prm.getNormalisableRange();
        EXPECT_EQ (prm.getName (100), c.name);
        EXPECT_FLOAT_EQ (range.start, c.start) << c.id;
        EXPECT_FLOAT_EQ (range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ (range.interval, c.interval) << c.id;
        EXPECT_NEAR (prm.convertFrom0to1 (prm.getDefaultValue()), c.defaultValue, 1e-4f) << c.id;
        EXPECT_EQ (prm.getLabel(), c.unit) << c.id;
        EXPECT_NEAR (p.apvts.getRawParameterValue (c.id)->load(), c.defaultValue, 1e-4f) << c.id;
    }
}

TEST (Parameters, LogarithmicMappingsMeetAtTheGeometricMean)
{
    const struct { const char* id; float mid, top; } cases[] = {
        { "attack", 3.1623f, 100.0f },
        { "release", 316.23f, 2000.0f },
        { "scHpFreq", 100.0f, 500.0f },
    };
    VcaProcessor p;
    for (const auto& c : cases)
    {
        auto& prm = param (p, c.id);
        EXPECT_NEAR (prm.convertFrom0to1 (0.5f), c.mid, c.mid * 1e-4f) << c.id;
        EXPECT_FLOAT_EQ (prm.convertFrom0to1 (1.0f), c.top) << c.id;
        EXPECT_NEAR (prm.convertTo0to1 (c.mid), 0.5f, 1e-5f) << c.id;
        // Below the range the legal value is the start; seven decimals for a stepless range.
        EXPECT_FLOAT_EQ (prm.getNormalisableRange().snapToLegalValue (-5.0f), prm.getNormalisableRange().start);
        EXPECT_EQ (prm.getText (0.5f, 100).fromFirstOccurrenceOf (".", false, false).length(), 7) << c.id;
    }
}

TEST (Parameters, TypedTextIsReadAndClampedLikeAHost)
{
    const struct { const char* id; const char* text; float expected; } cases[] = {
        { "release", "20", 50.0f },     // below the range: clamps to the start
        { "release", "4000", 2000.0f },
        { "threshold", "-24.04", -24.0f }, // snapped to the 0.1 step
        { "inputGain", "6 dB", 6.0f },
    };
    VcaProcessor p;
    for (const auto& c : cases)
    {
        auto& prm = param (p, c.id);
        EXPECT_NEAR (prm.convertFrom0to1 (prm.getValueForText (c.text)), c.expected, 1e-3f) << c.id << " " << c.text;
    }
    EXPECT_EQ (param (p, "threshold").getText (param (p, "threshold").convertTo0to1 (-18.0f), 100), "-18.0");
    EXPECT_EQ (param (p, "mixWetDry").getText (1.0f, 100), "1.000");
}

TEST (Parameters, ChoicesAndSwitches)
{
    const struct { const char* id; const char* name; int count, defaultIndex; const char* defaultText; } cases[] = {
        { "ratio", "Ratio", 5, 2, "4" },
        { "osLive", "Oversampling (Live)", 5, 2, "4x" },
        { "osRender", "Oversampling (Render)", 8, 4, "16x" },
        { "vuRef", "0 VU Ref", 5, 0, "-18 dBFS" },
        { "assistDepth", "ASSIST Depth", 3, 1, "Moderate" },
    };
    VcaProcessor p;
    for (const auto& c : cases)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&param (p, c.id));
        ASSERT_NE (choice, nullptr) << c.id;
        EXPECT_EQ (choice->getName (100), c.name);
        EXPECT_EQ (choice->choices.size(), c.count) << c.id;
        EXPECT_EQ (choice->getIndex(), c.defaultIndex) << c.id;
        EXPECT_EQ (choice->getCurrentChoiceName(), c.defaultText) << c.id;
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (c.id)->load(), (float) c.defaultIndex);
    }
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (param (p, "osRender")).choices[7], "128x");

    for (const char* id : { "releaseAuto", "osGlobal" })
    {
        auto* toggle = dynamic_cast<juce::AudioParameterBool*> (&param (p, id));
        ASSERT_NE (toggle, nullptr) << id;
        EXPECT_FALSE (toggle->get()) << id;
    }
}
