/*
 * Tests the renderer's single-file command line, running it as a child process on files in the
 * fixture's temporary folder. The tests check bit-exact agreement with an in-process offline
 * bounce and latency-compensated impulse placement across oversampling settings. Bad arguments
 * must give a one-line error and exit code 2, and unreadable or unwritable files exit code 1.
 * Further tests cover range-end values and choice names, readable summaries for non-finite
 * samples, FLAC and AIFF input with a chosen output depth, cleanup after SIGINT, and the assist
 * mode's proposals, failures and applied render.
 */
#include "RenderCliRig.h"

#include <limits>

using namespace rendertest;

TEST_F (RenderCli, RendersASynthesisedFileExactlyAsAnOfflineBounce)
{
    constexpr double rate = 44100.0;
    const auto input = test::makeSine (2, 30000, rate, 180.0, 0.7f);
    writeWav (file ("tone.wav"), input, rate, 24);

    const auto result = runRenderer ({ file ("tone.wav").getFullPathName(), file ("out.wav").getFullPathName(),
                                       "--set", "threshold=-30", "--set", "ratio=8", "--set", "attack=1",
                                       "--set", "osRender=2x", "--set", "releaseAuto=on", "--set", "vuRef=-24" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    double outRate = 0.0;
    int bits = 0;
    const auto rendered = readWav (file ("out.wav"), outRate, bits);
    EXPECT_EQ (outRate, rate);
    // With no --bits given, the output is expected at 32 bits, unlike the 24-bit input.
    EXPECT_EQ (bits, 32);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());

    // The 24-bit file rounds the input; the reference starts from what the file holds.
    double r = 0.0;
    int b = 0;
    const auto stored = readWav (file ("tone.wav"), r, b);
    // The reference takes plain values, so choices are given as indices and switches as 1 where
    // the command line used their text; vuRef is not passed to it.
    juce::StringPairArray settings;
    settings.set ("threshold", "-30");
    settings.set ("ratio", "3"); // index of 8:1
    settings.set ("attack", "1");
    settings.set ("osRender", "1"); // 2x
    settings.set ("releaseAuto", "1");
    const auto expected = referenceRender (stored, settings, rate);
    // ASSERT_EQ rather than a tolerance: the child process and this one must produce identical
    // floats, and the first mismatch stops the loop, reporting its channel and sample.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (c, i), expected.getSample (c, i)) << c << ", " << i;

    // Over samples 20000 to 29999 the reference must peak below 0.35, half the input's 0.7
    // amplitude, so the exact match above cannot pass with settings that do nothing.
    EXPECT_LT (expected.getMagnitude (20000, 10000), 0.7f * 0.5f) << "the settings compress";
    EXPECT_TRUE (result.output.contains ("largest gain reduction")) << result.output;
    EXPECT_TRUE (result.output.contains ("latency")) << result.output;
}

TEST_F (RenderCli, AnImpulseComesOutWhereItWentIn)
{
    // With mix 0 the impulse must come out at its full height of 0.25 with pure silence before it.
    // With mix 1 only the peak position is checked.
    const struct { const char* osRender; const char* mix; bool exact; } cases[] = {
        { "Off", "0", true }, { "16x", "0", true }, { "128x", "0", true },
        { "2x", "1", false }, { "16x", "1", false }, { "128x", "1", false },
    };
    constexpr int position = 3000;
    auto impulse = test::makeImpulse (1, 8000, position, 0.25f);
    writeWav (file ("impulse.wav"), impulse, 48000.0, 32);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.osRender) + " mix " + c.mix);
        const auto out = file ("impulse-out.wav");
        const auto result = runRenderer ({ file ("impulse.wav").getFullPathName(), out.getFullPathName(), "--set",
                                           juce::String ("osRender=") + c.osRender, "--set",
                                           juce::String ("mixWetDry=") + c.mix, "--block", "300" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        double rate = 0.0;
        int bits = 0;
        const auto rendered = readWav (out, rate, bits);
        ASSERT_EQ (rendered.getNumSamples(), impulse.getNumSamples());

        // The strict comparison keeps the earliest of equal peaks, so a peak found at 3000 means
        // nothing earlier is as loud. Since the output has the input's length, this holds only if
        // the latency is removed.
        int loudest = 0;
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            if (std::abs (rendered.getSample (0, i)) > std::abs (rendered.getSample (0, loudest)))
                loudest = i;
        EXPECT_EQ (loudest, position);
        if (c.exact)
        {
            EXPECT_EQ (rendered.getSample (0, position), 0.25f);
            EXPECT_EQ (rendered.getMagnitude (0, 0, position), 0.0f);
        }
    }
}

TEST_F (RenderCli, BadInputGetsOneLineAnExitCodeAndLeavesNothingBehind)
{
    writeWav (file ("in.wav"), test::makeSine (2, 4800, 48000.0, 440.0, 0.5f), 48000.0, 16);
    writeWav (file ("three.wav"), test::makeSine (3, 4800, 48000.0, 440.0, 0.5f), 48000.0, 16);
    file ("text.wav").replaceWithText ("not audio at all");
    writeWav (file ("locked.wav"), test::makeSine (1, 480, 48000.0, 440.0, 0.5f), 48000.0, 16);
    // setReadOnly followed by chmod 0 removes every permission. A process that can still read the
    // file, as root can, skips the unreadable-input case.
    file ("locked.wav").setReadOnly (true);
    chmod (file ("locked.wav").getFullPathName().toRawUTF8(), 0);
    const bool canLockFiles = ! file ("locked.wav").hasReadAccess(); // not when running as root

    const auto in = file ("in.wav").getFullPathName(), out = file ("out.wav").getFullPathName();
    // Argument mistakes expect exit code 2 and problems with the files themselves expect 1, each
    // with the program's prefix and a single line.
    const struct { const char* what; juce::StringArray args; int exitCode; const char* message; } cases[] = {
        { "no arguments", {}, 2, "usage: kelvane-render IN OUT.wav" },
        { "missing input", { file ("nope.wav").getFullPathName(), out }, 1, "no such file" },
        { "unreadable input", { file ("locked.wav").getFullPathName(), out }, 1, "permission denied" },
        { "not audio", { file ("text.wav").getFullPathName(), out }, 1, "not a WAV, AIFF or FLAC file" },
        { "three channels", { file ("three.wav").getFullPathName(), out }, 1, "3 channels; mono and stereo" },
        { "unknown parameter", { in, out, "--set", "tresh=-20" }, 2, "unknown parameter \"tresh\"; the ids are inputGain," },
        { "not a number", { in, out, "--set", "attack=fast" }, 2, "attack: \"fast\" is not a number; it takes 0.1 to 100 ms" },
        { "out of range", { in, out, "--set", "threshold=-60" }, 2, "threshold: -60 is outside the range -48 to 0 dB" },
        { "not a choice", { in, out, "--set", "ratio=3" }, 2, "ratio: \"3\" is not one of 1.5, 2, 4, 8, 10" },
        { "a bare index", { in, out, "--set", "osRender=5" }, 2, "is not one of Off, 2x, 4x, 8x, 16x, 32x, 64x, 128x" },
        { "a switch", { in, out, "--set", "osGlobal=yes" }, 2, "osGlobal is a switch: on or off" },
        { "no value", { in, out, "--set", "threshold" }, 2, "--set expects id=value" },
        { "output is the input", { in, in }, 2, "the output would overwrite the input" },
        { "output is not WAV", { in, file ("out.flac").getFullPathName() }, 2, "name it with .wav" },
        { "unwritable output", { in, file ("missing/out.wav").getFullPathName() }, 1, "cannot write" },
        { "bad block size", { in, out, "--block", "0" }, 2, "--block expects a whole number from 1 to 65536" },
        { "bad bit depth", { in, out, "--bits", "12" }, 2, "--bits expects 16, 24 or 32" },
        { "unknown option", { in, out, "--fast" }, 2, "unknown option --fast" },
    };

    // Every case must leave the folder's listing as it was, so a refused or failed run leaves no
    // output, partial or whole.
    const auto before = filesInFolder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (juce::String (c.what) == "unreadable input" && ! canLockFiles)
            continue;
        const auto result = runRenderer (c.args);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.startsWith ("kelvane-render: ")) << result.output;
        EXPECT_TRUE (result.output.contains (c.message)) << result.output;
        EXPECT_EQ (result.output.trimEnd().indexOfChar ('\n'), -1) << "one line: " << result.output;
        EXPECT_EQ (filesInFolder(), before);
    }
}

TEST_F (RenderCli, AcceptsValuesAtTheRangeEndsAndChoicesByTheirText)
{
    writeWav (file ("in.wav"), test::makeSine (2, 4800, 48000.0, 440.0, 0.5f), 48000.0, 16);
    // Choices are given by their text (1.5, mild, 16x, off), vuRef is set twice, once with its
    // unit, and both the --set=id=value and --block=64 forms are used.
    const auto result = runRenderer ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(),
                                       "--set", "attack=0.1", "--set", "release=2000", "--set", "inputGain=-24",
                                       "--set", "scHpFreq=500", "--set", "ratio=1.5", "--set", "vuRef=-24 dBFS",
                                       "--set", "vuRef=-30", "--set", "assistDepth=mild", "--set", "osLive=16x",
                                       "--set", "osGlobal=off", "--set=mixWetDry=0.25", "--block=64" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (file ("out.wav").existsAsFile());
}

// A float file may hold samples that are not numbers; the summary reports them as the
// processor takes them (silence, full scale), never as "nan" or "inf".
TEST_F (RenderCli, SamplesThatAreNotNumbersGiveAReadableSummary)
{
    auto audio = test::makeSine (2, 4800, 48000.0, 440.0, 0.3f);
    audio.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (1, 2000, std::numeric_limits<float>::infinity());
    audio.setSample (0, 3000, -std::numeric_limits<float>::infinity());
    writeWav (file ("bad.wav"), audio, 48000.0, 32);
    const auto result = runRenderer ({ file ("bad.wav").getFullPathName(), file ("out.wav").getFullPathName() });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    // Case-insensitive, so "NaN", "-inf" or "Infinity" in any spelling also fail.
    EXPECT_FALSE (result.output.containsIgnoreCase ("nan") || result.output.containsIgnoreCase ("inf")) << result.output;
    // Infinities count as full scale, so the peak reads 0.00 dBFS although every finite sample
    // stays at 0.3.
    EXPECT_TRUE (result.output.contains ("input   peak    0.00 dBFS")) << result.output;
}

TEST_F (RenderCli, ReadsFlacAndAiffAndWritesTheRequestedDepth)
{
    const auto input = test::makeSine (1, 9600, 96000.0, 1000.0, 0.5f);
    const struct { const char* name; std::unique_ptr<juce::AudioFormat> format; } inputs[] = {
        { "in.flac", std::make_unique<juce::FlacAudioFormat>() },
        { "in.aiff", std::make_unique<juce::AiffAudioFormat>() },
    };
    for (const auto& in : inputs)
    {
        SCOPED_TRACE (in.name);
        {
            auto stream = std::make_unique<juce::FileOutputStream> (file (in.name));
            std::unique_ptr<juce::AudioFormatWriter> writer (in.format->createWriterFor (stream.get(), 96000.0, 1, 24, {}, 0));
            ASSERT_NE (writer, nullptr);
            stream.release();
            writer->writeFromAudioSampleBuffer (input, 0, input.getNumSamples());
        }
        // Each input is 24-bit mono at 96 kHz, and the output must keep the rate, channel count
        // and length but take the 16 bits asked for.
        const auto result = runRenderer ({ file (in.name).getFullPathName(), file ("out.wav").getFullPathName(), "--bits", "16" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        double rate = 0.0;
        int bits = 0;
        const auto rendered = readWav (file ("out.wav"), rate, bits);
        EXPECT_EQ (rate, 96000.0);
        EXPECT_EQ (bits, 16);
        EXPECT_EQ (rendered.getNumChannels(), 1);
        EXPECT_EQ (rendered.getNumSamples(), input.getNumSamples());
    }
}

TEST_F (RenderCli, AnInterruptedRenderLeavesNoFileBehind)
{
    // 30 s at 48 kHz is 1,440,000 samples, rendered with 128x oversampling so the run lasts long
    // enough to be caught while writing.
    writeWav (file ("long.wav"), test::makeSine (1, 48000 * 30, 48000.0, 440.0, 0.5f), 48000.0, 16);
    const auto before = filesInFolder();
    const auto in = file ("long.wav").getFullPathName().toStdString();
    const auto out = file ("out.wav").getFullPathName().toStdString();

    // The child's output is discarded; only its exit status and the folder's contents are checked.
    const int quiet = open ("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = startRenderer ({ in, out, "--set", "osRender=128x" }, quiet);
    close (quiet);
    ASSERT_GT (pid, 0);

    // Interrupt as soon as the partial output exists.
    int status = 0;
    bool finished = false;
    // Polls every 2 ms until a new name appears in the folder or the child has exited. A child
    // that already finished leaves nothing to interrupt, which fails the test.
    while (filesInFolder() == before && ! finished)
    {
        finished = waitpid (pid, &status, WNOHANG) == pid;
        juce::Thread::sleep (2);
    }
    ASSERT_FALSE (finished) << "the render ended before it could be interrupted";
    kill (pid, SIGINT);
    ASSERT_EQ (waitpid (pid, &status, 0), pid);

    EXPECT_TRUE (WIFEXITED (status));
    // The renderer must catch SIGINT and exit normally with 128 + SIGINT, 130 on Linux, rather
    // than die by the signal, and must delete its partial output first.
    EXPECT_EQ (WEXITSTATUS (status), 128 + SIGINT);
    EXPECT_EQ (filesInFolder(), before);
}

TEST_F (RenderCli, AssistProposesOrFailsWithThePassLineAndItsReason)
{
    // Each case is written as a 48 kHz 32-bit file. The empty case has two channels and no
    // samples, and a null failure means a proposal is expected.
    const struct
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        const char* failure; // null when it proposes
    } cases[] = {
        { "5 s sine at the reference", test::makeSineFile (5.0, -18.0), nullptr },
        { "empty", juce::AudioBuffer<float> (2, 0), "no audio arrived" },
        { "too short", test::makeSineFile (0.5, -18.0), "too short: 0.5 s of audio, 1.0 s needed" },
        { "clipped", test::makeSineFile (5.0, -18.0, 1.0f), "clipped input: peak 0.00 dBFS (limit -0.01)" },
        { "too quiet", test::makeSineFile (5.0, -60.0), "too quiet: -63.0 dB average level, needs -50" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeWav (file ("in.wav"), c.audio, 48000.0, 32);
        const auto run = runRenderer ({ "--assist", file ("in.wav").getFullPathName(), "--bpm", "480", "--set", "osRender=Off" });
        if (c.failure == nullptr)
        {
            EXPECT_EQ (run.exitCode, 0) << run.output;
            EXPECT_TRUE (run.output.contains ("proposal: input gain 0.00 dB, threshold ")) << run.output;
            EXPECT_TRUE (run.output.contains (juce::String::fromUTF8 ("(Moderate target 4 \xe2\x80\x94 on target)"))) << run.output;
            EXPECT_TRUE (run.output.contains ("against a target of 4 dB (on target)")) << run.output;
        }
        else
        {
            EXPECT_EQ (run.exitCode, 1);
            // trim removes only the surrounding whitespace, so the output must be exactly the
            // abort line and the reason line.
            EXPECT_EQ (run.output.trim(), "SOLVARIN ASSIST (Kelvane): run aborted\nSOLVARIN ASSIST (Kelvane): " + juce::String (c.failure));
        }
    }
}

TEST_F (RenderCli, AssistApplyRendersWithTheProposal)
{
    // 12 dB under the reference: the proposal raises the input by 12 dB and matches the
    // compressed loudness, so the output's RMS lands near the reference sine's -21 dB.
    writeWav (file ("in.wav"), test::makeSineFile (5.0, -30.0), 48000.0, 32);
    const auto run = runRenderer ({ "--assist", file ("in.wav").getFullPathName(), "--bpm", "480", "--set",
                                    "osRender=Off", "--assist-apply", file ("out.wav").getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("proposal: input gain 12.00 dB")) << run.output;
    double rate = 0.0;
    int bits = 0;
    const auto out = readWav (file ("out.wav"), rate, bits);
    // 5 s at 48 kHz is 240000 samples. The RMS covers samples 48000 to 239999, leaving out the
    // first second.
    ASSERT_EQ (out.getNumSamples(), 5 * 48000);
    const float rmsDb = juce::Decibels::gainToDecibels (out.getRMSLevel (0, 48000, 4 * 48000));
    EXPECT_NEAR (rmsDb, -21.0f, 0.5f);
}

TEST_F (RenderCli, AssistOptionsNeedTheirMode)
{
    // Each must be refused with exit code 2: --bpm or --assist-apply without --assist, --assist
    // given an output file, and a tempo of 0.
    for (const auto& args : { juce::StringArray { "--bpm", "120", "a.wav", "b.wav" },
                              juce::StringArray { "--assist-apply", "b.wav" },
                              juce::StringArray { "--assist", "a.wav", "b.wav" },
                              juce::StringArray { "--assist", "a.wav", "--bpm", "0" } })
    {
        const auto run = runRenderer (args);
        EXPECT_EQ (run.exitCode, 2) << args.joinIntoString (" ");
        EXPECT_TRUE (run.output.startsWith ("kelvane-render: ")) << run.output;
    }
}
