/*
 * Checks the processor's parameters against the expected table: host order, names, units, ranges,
 * defaults, mid-travel values and parameter types. It also checks the static parameter table's IDs
 * and bind keys, and that the LV2 port layout maps each parameter to its expected port and back,
 * in stereo and mono builds. Further tests cover the logarithmic mappings, how typed text is
 * parsed and clamped, port stability when a parameter is added, and the ratio choices.
 */
#include "ExpectedParameters.h"
#include "PluginProcessor.h"
#include "lv2/Lv2PortLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// Looks a parameter up by ID and records a failure naming the ID when none is found.
juce::RangedAudioParameter& param (VcaProcessor& p, const char* id)
{
    auto* found = p.apvts.getParameter (id);
    EXPECT_NE (found, nullptr) << id;
    return *found;
}
} // namespace

TEST (Parameters, HostsSeeTheExpectedTableInOrder)
{
    VcaProcessor p;
    const auto& expected = expectedParameters();
    const auto& params = p.getParameters();
    ASSERT_EQ ((size_t) params.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        auto* prm = dynamic_cast<juce::RangedAudioParameter*> (params[(int) i]);
        ASSERT_NE (prm, nullptr);
        EXPECT_EQ (prm->getParameterID(), e.id);
        EXPECT_EQ (prm->getVersionHint(), 0);
        EXPECT_TRUE (prm->isAutomatable());
        EXPECT_FALSE (prm->isMetaParameter());
        EXPECT_EQ (prm->getName (100), e.name);
        EXPECT_EQ (prm->getLabel(), e.unit);

        const auto& range = prm->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, e.minimum);
        EXPECT_FLOAT_EQ (range.end, e.maximum);
        EXPECT_FLOAT_EQ (range.interval, e.step);
        // The default is compared in real units, both through the normalised default and through
        // the live raw value.
        EXPECT_NEAR (prm->convertFrom0to1 (prm->getDefaultValue()), e.defaultValue, 1e-4f);
        EXPECT_NEAR (p.apvts.getRawParameterValue (e.id)->load(), e.defaultValue, 1e-4f);

        // The middle of the travel: the ends' geometric or arithmetic mean.
        const auto middle = e.scale == "geometric" ? std::sqrt (e.minimum * e.maximum) : 0.5f * (e.minimum + e.maximum);
        if (e.kind == "number")
        {
            // Only number parameters are checked at mid-travel. The tolerance is relative, plus a
            // tiny absolute term so that a middle of 0 can still pass.
            EXPECT_NEAR (prm->convertFrom0to1 (0.5f), middle, 1e-4f * std::abs (middle) + 1e-6f);
        }

        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (prm);
        EXPECT_EQ (choice != nullptr, e.kind == "choice");
        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (prm) != nullptr, e.kind == "switch");
        if (choice != nullptr)
        {
            EXPECT_EQ (choice->choices, e.choices);
            // A choice's default value in the table is its index.
            EXPECT_EQ (choice->getIndex(), (int) e.defaultValue);
        }
    }
}

TEST (Parameters, TheTableGivesEachParameterItsBindKeyAndPort)
{
    const auto& expected = expectedParameters();
    ASSERT_EQ ((size_t) sv::numParameters, expected.size());
    // The same parameter count gives the stereo layout (2 channels) and the mono one (1 channel).
    const sv::Lv2PortLayout stereo { sv::numParameters, 2 }, mono { sv::numParameters, 1 };
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (juce::String (sv::parameterTable[i].id), expected[i].id);
        EXPECT_EQ (juce::String (sv::parameterTable[i].bind), expected[i].bind);
        EXPECT_EQ (stereo.control ((int) i), (uint32_t) expected[i].lv2Port);
        EXPECT_EQ (mono.control ((int) i), (uint32_t) expected[i].lv2MonoPort);
        // The mapping must also work in reverse, from the port back to the parameter index.
        EXPECT_EQ (stereo.parameterAt ((uint32_t) expected[i].lv2Port), (int) i);
        EXPECT_EQ (mono.parameterAt ((uint32_t) expected[i].lv2MonoPort), (int) i);
    }
}

TEST (Parameters, LogarithmicMappingsMeetAtTheGeometricMean)
{
    // Each mid value is the geometric mean of the range ends. For example, release runs from 50 to
    // 2000, and sqrt(50*2000) = 316.23; attack's 3.1623 implies a start of 0.1, and the filter's
    // 100 implies a start of 20.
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
    // Parsing ignores a trailing unit, clamps to the range and snaps to the step.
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
    // Threshold text has one decimal and mix text has three.
    EXPECT_EQ (param (p, "threshold").getText (param (p, "threshold").convertTo0to1 (-18.0f), 100), "-18.0");
    EXPECT_EQ (param (p, "mixWetDry").getText (1.0f, 100), "1.000");
}


TEST (Parameters, AParameterAddedLaterTakesANewLv2PortAndMovesNoOther)
{
    // Control ports come first (0 to 13), then free-wheeling and latency (14 and 15), then the
    // audio, with stereo at 16/18/20 and mono at 16/17/18. A 15th parameter takes the first port
    // past the old total (22 in stereo, 19 in mono), so no earlier port moves.
    const struct { int channels; uint32_t freeWheeling, firstAudioIn, firstAudioOut, firstSideChainIn, addedPort, numPorts; } cases[] = {
        { 2, 14, 16, 18, 20, 22, 23 },
        { 1, 14, 16, 17, 18, 19, 20 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        const sv::Lv2PortLayout before { 14, c.channels }, after { 15, c.channels };
        for (const auto* layout : { &before, &after })
        {
            EXPECT_EQ (layout->freeWheeling(), c.freeWheeling);
            EXPECT_EQ (layout->latency(), c.freeWheeling + 1);
            EXPECT_EQ (layout->audioIn (0), c.firstAudioIn);
            EXPECT_EQ (layout->audioOut (0), c.firstAudioOut);
            EXPECT_EQ (layout->sideChainIn (0), c.firstSideChainIn);
            EXPECT_EQ (layout->control (13), 13u);
        }
        EXPECT_EQ (before.numPorts(), c.addedPort);
        EXPECT_EQ (after.control (14), c.addedPort);
        EXPECT_EQ (after.parameterAt (c.addedPort), 14);
        // Non-control ports map to no parameter, shown as -1.
        EXPECT_EQ (after.parameterAt (c.freeWheeling), -1);
        EXPECT_EQ (after.parameterAt (c.firstAudioOut), -1);
        EXPECT_EQ (after.parameterAt (c.firstSideChainIn), -1);
        EXPECT_EQ (after.numPorts(), c.numPorts);
    }
}

TEST (Parameters, EachRatioChoiceCompressesByTheRatioItNames)
{
    const auto& expected = expectedParameters();
    const auto ratio = std::find_if (expected.begin(), expected.end(), [] (const auto& e) { return e.id == "ratio"; });
    ASSERT_NE (ratio, expected.end());
    const auto& names = ratio->choices;
    // Each choice name is a number, and the ratio for its index equals that number.
    for (int i = 0; i < names.size(); ++i)
        EXPECT_FLOAT_EQ (VcaProcessor::ratioForChoice ((float) i), names[i].getFloatValue()) << names[i];
    // Raw values outside the list clamp to its ends.
    EXPECT_FLOAT_EQ (VcaProcessor::ratioForChoice (-1.0f), names[0].getFloatValue());
    EXPECT_FLOAT_EQ (VcaProcessor::ratioForChoice (99.0f), names[names.size() - 1].getFloatValue());
}
