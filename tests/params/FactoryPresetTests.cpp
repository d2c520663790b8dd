/*
 * Tests the factory programs. Program 0 is "Default", and programs from 1 on are the factory
 * presets, in the order and with the values listed in the expected-presets file. One test checks
 * that each program sets exactly what its row names, with one host gesture per changed parameter,
 * while the session's parameters stay put. Another plays each preset over a demo clip and checks
 * its measured effect. The last checks that the chosen program round-trips through the saved state
 * and falls back to 0 when the entry is missing or unusable.
 */
#include "BassClip.h"
#include "DemoClip.h"
#include "HostGestures.h"
#include "Listening.h"
#include "MixClip.h"
#include "ProcessorFixture.h"
#include "VoiceClip.h"

#include <functional>
#include <map>

namespace
{
using test::Listening;

/** One row of tests/presets.expected: a preset's name and its values by parameter id. */
struct ExpectedPreset
{
    // The preset's name, from the row's first field.
    juce::String name;
    // Parameter id to value, from the row's third field.
    std::map<juce::String, float> values;
};

std::vector<ExpectedPreset> expectedPresets()
{
    std::vector<ExpectedPreset> rows;
    for (const auto& line : juce::StringArray::fromLines (juce::File (KELVANE_EXPECTED_PRESETS).loadFileAsString()))
    {
        // Lines starting with '#' and empty lines are skipped. Every other line is split at '|':
        // field 0 gives the name and field 2 gives space-separated id=value pairs, each split at
        // its first '='. Field 1 is not read.
        if (line.startsWith ("#") || line.isEmpty())
            continue;
        const auto fields = juce::StringArray::fromTokens (line, "|", "");
        ExpectedPreset row { fields[0], {} };
        for (const auto& pair : juce::StringArray::fromTokens (fields[2], " ", ""))
            row.values[pair.upToFirstOccurrenceOf ("=", false, false)] = pair.fromFirstOccurrenceOf ("=", false, false).getFloatValue();
        rows.push_back (row);
    }
    return rows;
}

// Presets are numbered from 1 because program 0 is "Default"; an unknown name records a failure
// and returns 0, so the test goes on with "Default".
int programOf (const char* presetName)
{
    for (int i = 0; i < sv::numFactoryPresets; ++i)
        if (juce::String (sv::factoryPresets[i].name) == presetName)
            return i + 1;
    ADD_FAILURE() << "no factory preset " << presetName;
    return 0;
}

TEST (FactoryPrograms, AreDefaultThenTheExpectedPresetsByName)
{
    VcaProcessor processor;
    const auto expected = expectedPresets();
    ASSERT_GE (expected.size(), 8u);
    // One program per expected row, plus "Default".
    ASSERT_EQ (processor.getNumPrograms(), 1 + (int) expected.size());
    EXPECT_EQ (processor.getProgramName (0), "Default");
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (processor.getProgramName ((int) i + 1), expected[i].name);
    // A new processor starts at "Default".
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

// Every program sets what its preset names, leaves the session's parameters where the user
// put them, and takes one gesture per parameter it changes; "Default" goes back to the table.
TEST (FactoryPrograms, SetTheirValuesAndLeaveTheSessionsAlone)
{
    VcaProcessor processor;
    // The session's own settings, away from their defaults.
    const std::pair<sv::Param, float> session[] = { { sv::Param::osLive, 1 },   { sv::Param::osRender, 6 },
                                                    { sv::Param::osGlobal, 1 }, { sv::Param::vuRef, 3 },
                                                    { sv::Param::assistDepth, 2 }, { sv::Param::scSource, 1 },
                                                    { sv::Param::scListen, 1 } };
    // These are expected unchanged after every program switch.
    for (const auto& [p, v] : session)
        test::setParam (processor, sv::spec (p).id, v);
    test::HostGestures gestures;
    processor.addListener (&gestures);
    const auto expected = expectedPresets();
    ASSERT_EQ ((int) expected.size(), sv::numFactoryPresets);

    // Indexed by each row's param, holding the values from before the switch so that changes can
    // be counted.
    std::vector<float> previous (sv::numParameters);
    for (int program = 1; program <= sv::numFactoryPresets + 1; ++program)
    {
        // The program runs from 1 to n+1, and n+1 modulo n+1 is 0; with 8 presets, say, program 9
        // selects "Default" after the presets have moved values away from the table.
        const int index = program % (sv::numFactoryPresets + 1); // "Default" last, after the presets
        SCOPED_TRACE (processor.getProgramName (index));
        for (const auto& row : sv::parameterTable)
            previous[(size_t) row.param] = processor.rawValue (row.param);
        // Clears the previous round's gestures so that only this switch's are counted.
        gestures = {};
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), index);

        int changed = 0;
        for (const auto& row : sv::parameterTable)
        {
            SCOPED_TRACE (row.id);
            const float now = processor.rawValue (row.param);
            // Parameters a preset leaves alone are neither checked nor counted.
            if (! sv::presetSets (row.param))
                continue;
            if (index == 0)
            {
                EXPECT_NEAR (now, row.defaultValue, 1e-4f);
            }
            else if (const auto& values = expected[(size_t) index - 1].values; values.count (row.id) == 1)
            {
                EXPECT_NEAR (now, values.at (row.id), 1e-4f);
            }
            else
            {
                // Every parameter a preset sets must have a value in its expected row.
                ADD_FAILURE() << "the preset sets a parameter the expected list does not name";
            }
            // A parameter counts as changed when it moved by more than 1e-6, so a preset value
            // equal to the previous one needs no gesture.
            changed += std::abs (now - previous[(size_t) row.param]) > 1e-6f ? 1 : 0;
        }
        for (const auto& [p, v] : session)
            EXPECT_EQ (processor.rawValue (p), v) << sv::spec (p).id;
        // One begun gesture per changed parameter, and each one ended.
        EXPECT_EQ ((int) gestures.begun.size(), changed);
        EXPECT_EQ (gestures.ended, gestures.begun);
    }
    // Both one past the last program and -1 leave the current program at 0, where the last round
    // left it.
    processor.setCurrentProgram (sv::numFactoryPresets + 1);
    processor.setCurrentProgram (-1);
    EXPECT_EQ (processor.getCurrentProgram(), 0) << "a program out of range is ignored";
    processor.removeListener (&gestures);
}

// Each preset over the signal it was set by: what it does is what its name says. Unless a
// case says otherwise, the output is as loud as the input (within 1.5 LU), so switching the
// preset in changes the sound, not the loudness.
struct Hearing
{
    const char* preset;
    // Renders the clip for a sample rate and a length in seconds; it is called with 48000 and 12.
    juce::AudioBuffer<float> (*signal) (double, double);
    std::function<void (const Listening&)> expect;
    // Off only where the preset is allowed to change the loudness.
    bool loudnessMatched = true;
};

// One entry per factory preset, each naming the signal it is heard over and what its measurements
// must show.
const Hearing hearings[] = {
    { "Vocal Levelling", demo::VoiceClip::render,
      [] (const Listening& l) {
          EXPECT_GE (l.loudReductionDb, 4.0) << "the loud words";
          EXPECT_LE (l.loudReductionDb, 7.0);
          // The spread of the phrases' levels must drop by at least 4 LU from input to output.
          EXPECT_GE (l.in.spread - l.out.spread, 4.0) << "the phrases' levels closer together";
      } },
    { "Podcast Voice", demo::VoiceClip::render,
      [] (const Listening& l) {
          EXPECT_GE (l.in.spread - l.out.spread, 8.0) << "much more even than vocal levelling";
          EXPECT_LE (l.out.spread, 8.0);
      } },
    { "Drum Bus Glue", demo::DemoClip::render,
      [] (const Listening& l) {
          EXPECT_GE (l.loudReductionDb, 2.0) << "the hits";
          EXPECT_LE (l.loudReductionDb, 3.5);
          EXPECT_LE (l.largestReductionDb, 6.0);
          EXPECT_LE (l.out.peakDb, 0.0);
      } },
    { "Punchy Kick and Snare", demo::DemoClip::render,
      [] (const Listening& l) {
          EXPECT_GE (l.loudReductionDb, 4.0);
          // The crest factor rises by 3 dB or more, so loudness matching is off for this preset.
          EXPECT_GE (l.out.crest() - l.in.crest(), 3.0) << "the attacks stand out more";
          EXPECT_LE (l.out.peakDb, 0.0) << "and still fit below full scale";
      },
      false },
    { "Bass Steadying", demo::BassClip::render,
      [] (const Listening& l) { EXPECT_LE (l.out.spread, 0.5 * l.in.spread) << "the notes' levels closer together"; } },
    { "Mix Bus 1-2 dB", demo::MixClip::render,
      [] (const Listening& l) {
          EXPECT_GE (l.loudReductionDb, 1.0);
          EXPECT_LE (l.loudReductionDb, 2.0);
          EXPECT_LE (l.largestReductionDb, 3.0);
      } },
    { "Parallel Drums", demo::DemoClip::render,
      [] (const Listening& l) {
          EXPECT_NEAR (l.loudChangeDb(), 0.0, 1.5) << "the hits as loud as they were";
          // The quiet parts must rise at least 2 dB more than the loud ones.
          EXPECT_GE (l.quietChangeDb() - l.loudChangeDb(), 2.0) << "the decays and the quiet hits brought up";
          EXPECT_LE (l.out.peakDb, 0.0);
      } },
    { "Heavy Limiting 10:1", demo::MixClip::render,
      [] (const Listening& l) {
          EXPECT_GE (l.largestReductionDb, 10.0);
          // The loud parts must be reduced at least 5 dB more than the quiet ones.
          EXPECT_GE (l.loudReductionDb - l.quietReductionDb, 5.0) << "the loud parts held down to the quiet ones";
          EXPECT_LE (l.out.spread, 0.5 * l.in.spread);
          EXPECT_LE (l.out.peakDb, 0.0);
      } },
};

TEST (FactoryPresets, DoWhatTheirNamesSayToTheirSignals)
{
    constexpr double seconds = 12.0;
    // A preset added without an entry here fails this check.
    ASSERT_EQ (std::size (hearings), (size_t) sv::numFactoryPresets) << "one hearing per preset";
    for (const auto& h : hearings)
    {
        SCOPED_TRACE (h.preset);
        // A fresh processor for each preset, so nothing carries over from the one before.
        VcaProcessor processor;
        const int program = programOf (h.preset);
        processor.setCurrentProgram (program);
        const auto& preset = sv::factoryPresets[program - 1];
        // The preset's input and output gains in dB, summed and passed to Listening::of with the
        // rendered clip.
        const double gainsDb = sv::presetValue (preset, sv::Param::inputGain) + sv::presetValue (preset, sv::Param::outputGain);
        const auto l = Listening::of (processor, h.signal (48000.0, seconds), gainsDb);
        // The measurements print for every preset, whether it passes or not.
        std::printf ("%-22s reduction loud %5.2f quiet %5.2f largest %5.2f dB; loudness %6.2f -> %6.2f LUFS,"
                     " spread %5.2f -> %5.2f LU, peak %6.2f -> %6.2f dBFS, crest %5.2f -> %5.2f dB\n",
                     h.preset, l.loudReductionDb, l.quietReductionDb, l.largestReductionDb, l.in.loudness, l.out.loudness,
                     l.in.spread, l.out.spread, l.in.peakDb, l.out.peakDb, l.in.crest(), l.out.crest());
        h.expect (l);
        if (h.loudnessMatched)
        {
            EXPECT_NEAR (l.out.loudness, l.in.loudness, 1.5) << "as loud as it came in";
        }
    }
}
} // namespace

// The chosen program goes with the state (hosts that show it as a parameter get it back); a
// state from before there were programs, or one whose entry is damaged, reads as "Default".
TEST (FactoryPrograms, TheChosenProgramGoesWithTheState)
{
    VcaProcessor chosen;
    // Program 3, so that the saved entry differs from "Default".
    chosen.setCurrentProgram (3);
    juce::MemoryBlock blob;
    chosen.getStateInformation (blob);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);

    // A null entry keeps the state as saved, and an empty one removes the "program" attribute as
    // in older states. The other two set text that is not a number, and a number beyond the
    // presets. All but the first read as 0.
    const struct { const char* name; const char* entry; int program; } cases[] = {
        { "as saved", nullptr, 3 }, { "older", "", 0 }, { "text", "Podcast Voice", 0 }, { "beyond the list", "99", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto edited = *xml;
        if (c.entry != nullptr && *c.entry == 0)
            edited.removeAttribute ("program");
        else if (c.entry != nullptr)
            edited.setAttribute ("program", c.entry);
        juce::MemoryBlock state;
        juce::AudioProcessor::copyXmlToBinary (edited, state);
        VcaProcessor restored;
        // Starting the restored processor at 5 shows that the state, not the processor's earlier
        // choice, sets the program.
        restored.setCurrentProgram (5);
        restored.setStateInformation (state.getData(), (int) state.getSize());
        EXPECT_EQ (restored.getCurrentProgram(), c.program);
        // Parameter values come back from the state whatever its program entry holds.
        EXPECT_EQ (restored.rawValue (sv::Param::threshold), chosen.rawValue (sv::Param::threshold));

        // Saved again, it names the program it is at, and none at "Default".
        restored.getStateInformation (state);
        const auto saved = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        EXPECT_EQ (saved->getIntAttribute ("program"), c.program);
        // The attribute is written only for a program other than 0.
        EXPECT_EQ (saved->hasAttribute ("program"), c.program != 0);
    }
}
