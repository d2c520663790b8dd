/*
 * Checks the renderer's factory presets against the FactoryPresets table: listing them, applying
 * each one by name, and refusing an unknown one. setArgumentsFor spells a preset's stored values
 * as --set arguments, so a render using --preset can be compared byte for byte with one that sets
 * the same values directly. The comparisons also fix the order in which --state, --preset and
 * --set apply, whatever their order on the command line.
 */
#include "RenderCliRig.h"
#include "params/FactoryPresets.h"

using namespace rendertest;

namespace
{
/** A preset's values as --set arguments, in the terms --set takes: choices by name,
    switches on or off. */
juce::StringArray setArgumentsFor (const sv::FactoryPreset& preset)
{
    juce::StringArray args;
    for (const auto& v : preset.values)
    {
        // The spec row gives the parameter's id, its kind and, for choices, the names that --set
        // accepts.
        const auto& row = sv::spec (v.param);
        // A choice is stored as an index, so the value is cast to pick its name; a toggle at 0.5
        // or above becomes "on"; any other kind passes its number as text.
        const auto text = row.kind == sv::ParameterSpec::Kind::choice ? juce::String (row.choices.names[(int) v.value])
                          : row.kind == sv::ParameterSpec::Kind::toggle ? juce::String (v.value >= 0.5f ? "on" : "off")
                                                                         : juce::String (v.value);
        args.addArray ({ "--set", juce::String (row.id) + "=" + text });
    }
    return args;
}
} // namespace

TEST_F (RenderCli, ListsEveryFactoryPresetWithItsLine)
{
    const auto run = runRenderer ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto lines = juce::StringArray::fromLines (run.output.trimEnd());
    ASSERT_EQ (lines.size(), sv::numFactoryPresets) << run.output;
    for (int i = 0; i < sv::numFactoryPresets; ++i)
    {
        // Each line must start with the preset's name followed by two spaces and end with its
        // manual text, in table order.
        EXPECT_TRUE (lines[i].startsWith (juce::String (sv::factoryPresets[i].name) + "  ")) << lines[i];
        EXPECT_TRUE (lines[i].endsWith (sv::factoryPresets[i].manual)) << lines[i];
    }
}

// --preset goes after --state and before every --set, wherever it stands on the command line,
// and leaves what the state set for the session (here the render oversampling) alone.
TEST_F (RenderCli, AppliesAPresetAfterTheStateAndBeforeTheSettings)
{
    VcaProcessor saved;
    // The saved state's 2x oversampling is expected to survive every preset, while its threshold
    // of -40 is expected to be replaced by the preset's own.
    test::setParam (saved, "osRender", 1.0f);   // 2x: presets leave it
    test::setParam (saved, "threshold", -40.0f); // the preset's own value replaces it
    juce::MemoryBlock blob;
    saved.getStateInformation (blob);
    ASSERT_TRUE (file ("saved.state").replaceWithData (blob.getData(), blob.getSize()));
    writeWav (file ("in.wav"), test::makeSine (2, 24000, 48000.0, 150.0, 0.8f), 48000.0, 24);

    for (const auto& preset : sv::factoryPresets)
    {
        SCOPED_TRACE (preset.name);
        // osRender=2x matches the saved state's oversampling, which the preset keeps; the preset's
        // values then follow it.
        auto bySet = juce::StringArray { path ("in.wav"), path ("byset.wav"), "--set", "osRender=2x" };
        bySet.addArray (setArgumentsFor (preset));
        ASSERT_EQ (runRenderer (bySet).exitCode, 0);
        // The same arguments with a new output file and a final threshold=-6 give the render
        // expected when a --set overrides the preset.
        bySet.set (1, path ("byset-moved.wav"));
        bySet.addArray ({ "--set", "threshold=-6" });
        ASSERT_EQ (runRenderer (bySet).exitCode, 0);

        const auto run = runRenderer ({ path ("in.wav"), path ("preset.wav"), "--state", path ("saved.state"), "--preset",
                                        juce::String (preset.name).toLowerCase() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (bytesOf (file ("preset.wav")) == bytesOf (file ("byset.wav")));

        // --set stands before --state and --preset here, yet must still apply last and match
        // byset-moved.wav.
        const auto moved = runRenderer ({ path ("in.wav"), path ("preset.wav"), "--set", "threshold=-6", "--state",
                                          path ("saved.state"), "--preset", preset.name });
        ASSERT_EQ (moved.exitCode, 0) << moved.output;
        EXPECT_TRUE (bytesOf (file ("preset.wav")) == bytesOf (file ("byset-moved.wav")));
    }
}

TEST_F (RenderCli, AnUnknownPresetIsAOneLineUsageError)
{
    writeWav (file ("in.wav"), test::makeSine (2, 4800, 48000.0, 150.0, 0.5f), 48000.0, 24);
    const auto run = runRenderer ({ path ("in.wav"), path ("out.wav"), "--preset", "Vocal Levelling 2" });
    EXPECT_EQ (run.exitCode, 2);
    // Exit code 2, the unknown name quoted, then the known names listed.
    EXPECT_TRUE (run.output.startsWith ("kelvane-render: unknown preset \"Vocal Levelling 2\"; the presets are \"Vocal Levelling\""))
        << run.output;
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
    EXPECT_FALSE (file ("out.wav").exists());
}
