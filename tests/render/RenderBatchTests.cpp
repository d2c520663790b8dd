/*
 * Tests the renderer's batch mode, where several inputs go to -o DIR, optionally with --jobs. A
 * failed input must be reported and turn the exit code to 1 while the other files are still
 * written. Each batch output must equal a render of that file alone, and one job and two jobs must
 * write identical bytes. No output may replace its input, and argument combinations that cannot
 * form a batch are refused with exit code 2.
 */
#include "RenderCliRig.h"

using namespace rendertest;

namespace
{
// Fixture that fills the per-test folder, which the base fixture creates and removes, with
// generated inputs.
struct RenderBatch : RenderCli
{
    /** A few short files that differ in rate, channels, depth and length. */
    void writeInputs (const juce::File& dir, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // Even i gives 48 kHz mono and odd i gives 44.1 kHz stereo. Length grows by 3331
            // samples and pitch by 110 Hz per step, and i divisible by 3 is 24-bit. So take0 is
            // 20000 mono samples at 110 Hz in 24 bits, and take1 is 23331 stereo samples at 220 Hz
            // in 16 bits.
            const double rate = i % 2 == 0 ? 48000.0 : 44100.0;
            const auto audio = test::makeSine (1 + i % 2, 20000 + 3331 * i, rate, 110.0 * (i + 1), 0.8f);
            writeWav (dir.getChildFile ("take" + juce::String (i) + ".wav"), audio, rate, i % 3 == 0 ? 24 : 16);
        }
    }
};
} // namespace

TEST_F (RenderBatch, RendersTheGoodFilesReportsTheBadOneAndFails)
{
    writeInputs (folder, 2);
    // Readable text under a .wav name, so the failure comes from decoding rather than from opening
    // the file.
    file ("broken.wav").replaceWithText ("this is not audio");
    const auto out = file ("out");
    const auto run = runRenderer ({ path ("take0.wav"), path ("broken.wav"), path ("take1.wav"), "-o",
                                    out.getFullPathName(), "--jobs", "2", "--set", "threshold=-30" });

    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_EQ (filesIn (out), juce::StringArray ({ "take0.wav", "take1.wav" })) << run.output;
    EXPECT_TRUE (run.output.contains ("kelvane-render: cannot read " + path ("broken.wav") + ": not a WAV, AIFF or FLAC file"))
        << run.output;
    EXPECT_TRUE (run.output.contains ("2 of 3 files rendered into " + out.getFullPathName() + "; 1 failed")) << run.output;
    for (const auto* name : { "take0.wav", "take1.wav" })
    {
        SCOPED_TRACE (name);
        // Each row: the file, ok, its length; the broken file's row says why it failed.
        EXPECT_TRUE (run.output.contains (juce::String (name) + "  ")) << run.output;
        const auto single = file ("single.wav");
        // Each pass renders the same file alone, with the same setting, over single.wav, so its
        // bytes can be compared with the batch output.
        ASSERT_EQ (runRenderer ({ path (name), single.getFullPathName(), "--set", "threshold=-30" }).exitCode, 0);
        juce::MemoryBlock batchBytes, singleBytes;
        ASSERT_TRUE (out.getChildFile (name).loadFileAsData (batchBytes));
        ASSERT_TRUE (single.loadFileAsData (singleBytes));
        EXPECT_TRUE (batchBytes == singleBytes) << "a batch renders each file as a render of it alone does";
    }
    // The row is found by a newline followed by the bare name, so the error line, which holds the
    // full path, is not taken for it.
    const auto brokenRow = run.output.fromFirstOccurrenceOf ("\nbroken.wav", false, false).upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_TRUE (brokenRow.contains ("FAILED")) << run.output;
}

TEST_F (RenderBatch, TwoJobsWriteWhatOneJobWrites)
{
    writeInputs (folder, 5);
    juce::StringArray inputs;
    for (int i = 0; i < 5; ++i)
        inputs.add (path (("take" + juce::String (i) + ".wav").toRawUTF8()));

    for (const auto* jobs : { "1", "2" })
    {
        auto args = inputs;
        args.addArray ({ "-o", file (jobs).getFullPathName(), "--jobs", jobs, "--set", "osRender=4x", "--set",
                         "releaseAuto=on", "--set", "threshold=-36" });
        const auto run = runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("5 of 5 files rendered")) << run.output;
    }
    ASSERT_EQ (filesIn (file ("1")).size(), 5);
    EXPECT_EQ (filesIn (file ("1")), filesIn (file ("2")));
    for (const auto& name : filesIn (file ("1")))
    {
        SCOPED_TRACE (name);
        juce::MemoryBlock one, two;
        ASSERT_TRUE (file ("1").getChildFile (name).loadFileAsData (one));
        ASSERT_TRUE (file ("2").getChildFile (name).loadFileAsData (two));
        EXPECT_TRUE (one == two);
    }
}

TEST_F (RenderBatch, NeverWritesOverAnInput)
{
    writeInputs (folder, 2);
    const auto before = filesInFolder();
    juce::MemoryBlock original;
    ASSERT_TRUE (file ("take0.wav").loadFileAsData (original));

    // Rendered into their own folder, both outputs would land on their inputs.
    const auto run = runRenderer ({ path ("take0.wav"), path ("take1.wav"), "-o", folder.getFullPathName() });
    EXPECT_EQ (run.exitCode, 1) << run.output;
    for (const auto* name : { "take0.wav", "take1.wav" })
        EXPECT_TRUE (run.output.contains ("kelvane-render: the output would overwrite the input " + path (name))) << run.output;
    // An unchanged listing means no partial or temporary output was left beside the inputs either.
    EXPECT_EQ (filesInFolder(), before);
    juce::MemoryBlock after;
    ASSERT_TRUE (file ("take0.wav").loadFileAsData (after));
    EXPECT_TRUE (original == after);
}

TEST_F (RenderBatch, RefusesWhatCannotBeABatch)
{
    // None of these inputs exist, so exit code 2 shows each refusal comes from checking the
    // arguments before any file is opened, where a missing file would give 1.
    const struct { const char* what; juce::StringArray args; const char* message; } cases[] = {
        { "two outputs of one name", { "a.wav", "sub/a.flac", "-o", "out" }, "two inputs would both be written to a.wav" },
        { "standard input", { "a.wav", "-", "-o", "out" }, "standard input cannot be part of a batch" },
        { "three files without a folder", { "a.wav", "b.wav", "c.wav" }, "add -o DIR" },
        { "no jobs", { "a.wav", "-o", "out", "--jobs", "0" }, "--jobs expects a whole number from 1 to 64" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = runRenderer (c.args);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
    }
}
