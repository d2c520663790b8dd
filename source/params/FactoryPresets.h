#pragma once

#include "ParameterSpec.h"

#include <iterator>

namespace sv
{
/** The parameters a preset leaves as they are: how the instance runs (its oversampling),
    how it meters, where its detector listens and what the assist aims at belong to the
    session, not to a sound. */
inline constexpr Param presetLeavesAlone[] = { Param::osLive,   Param::osRender,    Param::osGlobal, Param::vuRef,
                                               Param::assistDepth, Param::scSource, Param::scListen };

constexpr bool presetSets (Param p)
{
    for (const auto left : presetLeavesAlone)
        if (left == p)
            return false;
    return true;
}

/** How many parameters every preset sets. */
inline constexpr int presetParameterCount = numParameters - (int) std::size (presetLeavesAlone);

/** One parameter's value in a preset, in the parameter's own units (a choice's index). */
struct PresetValue
{
    Param param;
    float value;
};

/** One factory preset: the name hosts list, the manual's line (what it is for, what to
    adjust first) and a value for each parameter presetSets() names. */
struct FactoryPreset
{
    const char* name;
    const char* manual;
    PresetValue values[presetParameterCount];
};

namespace presetRows
{
constexpr bool sameText (const char* a, const char* b)
{
    for (; *a != 0 && *a == *b; ++a, ++b)
    {
    }
    return *a == *b;
}

/** The index of the choice of p named `name`, for presets that name their choices. */
constexpr float choice (Param p, const char* name)
{
    const auto& choices = spec (p).choices;
    for (int i = 0; i < choices.size; ++i)
        if (sameText (choices.names[i], name))
            return (float) i;
    throw "no such choice"; // a compile-time error where the table is made
}

constexpr float on = 1.0f, off = 0.0f;

// Each preset was set by rendering a signal of kelvane-demo-clip (named in its comment)
// and measuring what it did; tests/params/FactoryPresetTests.cpp holds the figures.
inline constexpr FactoryPreset table[] = {
    // clang-format off
    { "Vocal Levelling", // voice
      "A lead vocal or a spoken part evened out by 4 to 6 dB; set THRESH first, for 3 to 6 dB on the loud words.",
      { { Param::inputGain, 0.0f }, { Param::outputGain, 7.0f }, { Param::threshold, -24.0f }, { Param::attack, 8.0f },
        { Param::release, 200.0f }, { Param::releaseAuto, on }, { Param::scHpFreq, 100.0f },
        { Param::ratio, choice (Param::ratio, "4") }, { Param::mixWetDry, 1.0f }, { Param::stereoLink, 100.0f } } },
    { "Podcast Voice", // voice
      "Speech held at one steady level for listening on the move; set THRESH first, then OUTPUT for the loudness you deliver.",
      { { Param::inputGain, 0.0f }, { Param::outputGain, 12.5f }, { Param::threshold, -30.0f }, { Param::attack, 3.0f },
        { Param::release, 150.0f }, { Param::releaseAuto, off }, { Param::scHpFreq, 120.0f },
        { Param::ratio, choice (Param::ratio, "8") }, { Param::mixWetDry, 1.0f }, { Param::stereoLink, 100.0f } } },
    { "Drum Bus Glue", // groove
      "A drum bus held together with 2 to 3 dB of gentle reduction; set THRESH first, then ATTACK for how much of the hits passes.",
      { { Param::inputGain, 0.0f }, { Param::outputGain, 2.0f }, { Param::threshold, -16.0f }, { Param::attack, 10.0f },
        { Param::release, 200.0f }, { Param::releaseAuto, on }, { Param::scHpFreq, 60.0f },
        { Param::ratio, choice (Param::ratio, "2") }, { Param::mixWetDry, 1.0f }, { Param::stereoLink, 100.0f } } },
    { "Punchy Kick and Snare", // groove
      "Kick and snare with their attacks let through and their bodies pulled down; set ATTACK first (longer: more click).",
      { { Param::inputGain, 0.0f }, { Param::outputGain, 1.5f }, { Param::threshold, -22.0f }, { Param::attack, 30.0f },
        { Param::release, 80.0f }, { Param::releaseAuto, off }, { Param::scHpFreq, 20.0f },
        { Param::ratio, choice (Param::ratio, "4") }, { Param::mixWetDry, 1.0f }, { Param::stereoLink, 100.0f } } },
    { "Bass Steadying", // bass
      "A bass line played unevenly, its notes brought to one level; set THRESH first: lower for evener notes.",
      { { Param::inputGain, 0.0f }, { Param::outputGain, 9.0f }, { Param::threshold, -27.0f }, { Param::attack, 15.0f },
        { Param::release, 250.0f }, { Param::releaseAuto, off }, { Param::scHpFreq, 20.0f },
        { Param::ratio, choice (Param::ratio, "4") }, { Param::mixWetDry, 1.0f }, { Param::stereoLink, 100.0f } } },
    { "Mix Bus 1-2 dB", // mix
      "The whole mix, 1 to 2 dB of reduction that you feel more than hear; set THRESH first, for the GR needle's 1 to 2 dB.",
      { { Param::inputGain, 0.0f }, { Param::outputGain, 1.0f }, { Param::threshold, -13.0f }, { Param::attack, 30.0f },
        { Param::release, 300.0f }, { Param::releaseAuto, on }, { Param::scHpFreq, 90.0f },
        { Param::ratio, choice (Param::ratio, "2") }, { Param::mixWetDry, 1.0f }, { Param::stereoLink, 100.0f } } },
    { "Parallel Drums", // groove
      "Drums crushed at 10:1 and blended with the dry hits: the decays come up, the hits stay; set MIX first, then OUTPUT.",
      { { Param::inputGain, 0.0f }, { Param::outputGain, 5.0f }, { Param::threshold, -18.0f }, { Param::attack, 1.0f },
        { Param::release, 60.0f }, { Param::releaseAuto, off }, { Param::scHpFreq, 20.0f },
        { Param::ratio, choice (Param::ratio, "10") }, { Param::mixWetDry, 0.6f }, { Param::stereoLink, 100.0f } } },
    { "Heavy Limiting 10:1", // mix
      "Everything above THRESH held down at 10:1 with the fastest attack, for density or an effect; set THRESH first, then OUTPUT.",
      { { Param::inputGain, 0.0f }, { Param::outputGain, 10.0f }, { Param::threshold, -20.0f }, { Param::attack, 0.1f },
        { Param::release, 60.0f }, { Param::releaseAuto, off }, { Param::scHpFreq, 20.0f },
        { Param::ratio, choice (Param::ratio, "10") }, { Param::mixWetDry, 1.0f }, { Param::stereoLink, 100.0f } } },
    // clang-format on
};

/** Whether every preset sets each parameter presetSets() names, once, within its range. */
constexpr bool complete()
{
    for (const auto& preset : table)
        for (int p = 0; p < numParameters; ++p)
        {
            int found = 0;
            for (const auto& v : preset.values)
                if ((int) v.param == p)
                {
                    ++found;
                    if (v.value < spec (v.param).minimum || v.value > spec (v.param).maximum)
                        return false;
                }
            if (found != (presetSets ((Param) p) ? 1 : 0))
                return false;
        }
    return true;
}
static_assert (complete(), "every preset sets each preset parameter once, in its range, and nothing else");
} // namespace presetRows

/** The value `preset` gives p, or p's default where the preset leaves p alone. */
constexpr float presetValue (const FactoryPreset& preset, Param p)
{
    for (const auto& v : preset.values)
        if (v.param == p)
            return v.value;
    return spec (p).defaultValue;
}

/** The one description of the factory presets, in the order hosts list them. The LV2
    presets, the processor's programs, the renderer's --preset and the manual's list are
    made from it. */
inline constexpr const auto& factoryPresets = presetRows::table;

inline constexpr int numFactoryPresets = (int) std::size (presetRows::table);

/** The name of the program before the presets: every parameter at its default. */
inline constexpr const char* defaultProgramName = "Default";
} // namespace sv
