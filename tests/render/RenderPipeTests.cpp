/*
 * Runs the renderer with WAV audio coming in on standard input, going out on standard output, or
 * both, and checks each way gives the same bytes as a file-to-file render with the same settings.
 * streamedWav builds WAV bytes whose RIFF and data sizes are all 0xff bytes, marking the length as
 * unknown, and that stream is fed both through a shell pipe and from a saved file. A text file on
 * standard input must end the run with one line and exit code 1. A fork/exec harness compares the
 * renderer's peak resident memory on a short stream and a long one.
 */
#include "RenderCliRig.h"

#include <sys/resource.h>
#include <thread>

using namespace rendertest;

namespace
{
/** The bytes of a WAV file whose header leaves both sizes unknown, as a program writing
    to a pipe must (it cannot go back to fill them in). */
juce::MemoryBlock streamedWav (const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    // The inner scope destroys the writer, which finishes its header, before the sizes are
    // overwritten below; patching earlier would be undone by that final header write.
    juce::MemoryBlock bytes;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (bytes, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
        // The writer now owns the stream and deletes it, so the unique_ptr gives it up to avoid a
        // second delete. This happens only after createWriterFor has returned.
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    auto* data = static_cast<char*> (bytes.getData());
    // Bytes 4 to 7 hold the RIFF chunk size; filling them with 0xff marks the whole file's length
    // as unknown.
    std::memset (data + 4, 0xff, 4);
    // The search covers only the first 200 bytes, where the header lies; the four bytes after the
    // "data" tag are that chunk's size, patched the same way.
    const auto dataTag = std::string (data, std::min<size_t> (bytes.getSize(), 200)).find ("data");
    std::memset (data + dataTag + 4, 0xff, 4);
    return bytes;
}

// These settings are shared by the pipe and stream tests, so each comparison is between renders
// that differ only in how the audio comes in and goes out.
const juce::String settings = "--set osRender=16x --set threshold=-30 --set attack=1";
} // namespace

TEST_F (RenderCli, APipeRoundTripWritesWhatAFileRenderWrites)
{
    // The mono case has 20001 samples of 3 bytes, 60003 data bytes, an odd count, so the data
    // chunk needs a pad byte that a render to a pipe must also write.
    const struct { const char* what; int channels, samples, bits; double rate; } inputs[] = {
        { "stereo float", 2, 30000, 32, 48000.0 },
        { "mono 24-bit of odd length, padded", 1, 20001, 24, 44100.0 },
    };
    const juce::String renderer = KELVANE_RENDER_PATH;
    for (const auto& in : inputs)
    {
        SCOPED_TRACE (in.what);
        writeWav (file ("in.wav"), test::makeSine (in.channels, in.samples, in.rate, 220.0, 0.9f), in.rate, in.bits);
        // The file-to-file render is the reference that every pipeline below must match byte for
        // byte.
        const auto fileRun = runRenderer (juce::StringArray::fromTokens (path ("in.wav") + " " + path ("file.wav") + " "
                                                                             + settings + " --bits " + juce::String (in.bits), false));
        ASSERT_EQ (fileRun.exitCode, 0) << fileRun.output;
        const auto expected = bytesOf (file ("file.wav"));

        // Each end a pipe in turn, then both; the renderer's exit code is kept in a file.
        const auto bits = " --bits " + juce::String (in.bits) + " " + settings;
        // Each renderer runs in a brace group that sends its stderr to err and its status to code,
        // because a pipeline's own exit status is that of its last command, cat.
        const juce::String pipelines[] = {
            "cat in.wav | { '" + renderer + "' - - " + bits + " 2> err; echo $? > code; } | cat > piped.wav",
            "cat in.wav | { '" + renderer + "' - piped.wav " + bits + " 2> err; echo $? > code; }",
            "{ '" + renderer + "' in.wav - " + bits + " 2> err; echo $? > code; } | cat > piped.wav",
        };
        for (const auto& pipeline : pipelines)
        {
            SCOPED_TRACE (pipeline);
            // Deleting first means a pipeline that writes nothing cannot pass on the previous
            // pipeline's output.
            file ("piped.wav").deleteFile();
            const auto run = runShell ("cd '" + folder.getFullPathName() + "' && " + pipeline);
            ASSERT_EQ (run.exitCode, 0) << run.output;
            EXPECT_EQ (file ("code").loadFileAsString().trim(), "0") << file ("err").loadFileAsString();
            EXPECT_TRUE (bytesOf (file ("piped.wav")) == expected) << file ("err").loadFileAsString();
            // The first and third pipelines put the audio on stdout, so the summary must go to
            // stderr or it would be mixed into the WAV bytes.
            if (pipeline.contains (" - -") || pipeline.contains ("in.wav -"))
            {
                EXPECT_TRUE (file ("err").loadFileAsString().contains ("largest gain reduction"))
                    << "with the audio on stdout the summary goes to stderr";
            }
        }
    }
}

TEST_F (RenderCli, AStreamOfUnknownLengthRendersAsTheFileDoes)
{
    // 25000 frames at 48 kHz last 0.5208 s, printed as "0.52 s"; the header says nothing of the
    // length, so the renderer must count it from the samples it reads.
    const auto audio = test::makeSine (2, 25000, 48000.0, 330.0, 0.9f);
    writeWav (file ("in.wav"), audio, 48000.0, 16);
    const auto streamed = streamedWav (audio, 48000.0, 16);
    ASSERT_TRUE (file ("streamed.wav").replaceWithData (streamed.getData(), streamed.getSize()));
    const auto fileRun = runRenderer (juce::StringArray::fromTokens (path ("in.wav") + " " + path ("file.wav") + " " + settings, false));
    ASSERT_EQ (fileRun.exitCode, 0) << fileRun.output;

    const auto run = runShell ("cd '" + folder.getFullPathName() + "' && cat streamed.wav | '" KELVANE_RENDER_PATH
                               "' - piped.wav " + settings);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("0.52 s")) << run.output;
    EXPECT_TRUE (bytesOf (file ("piped.wav")) == bytesOf (file ("file.wav")));

    // Saved from a pipe into a file, the header still does not know the length.
    const auto saved = runRenderer (juce::StringArray::fromTokens (path ("streamed.wav") + " " + path ("saved.wav") + " " + settings, false));
    // Given a seekable file with the same unknown sizes, the renderer must still report 0.52 s and
    // write the reference bytes.
    ASSERT_EQ (saved.exitCode, 0) << saved.output;
    EXPECT_TRUE (saved.output.contains ("0.52 s")) << saved.output;
    EXPECT_TRUE (bytesOf (file ("saved.wav")) == bytesOf (file ("file.wav")));
}

TEST_F (RenderCli, StandardInputThatIsNotWavGetsOneLine)
{
    file ("text.txt").replaceWithText ("hello");
    // Standard input comes from a text file; the run must end with exit code 1, exactly this one
    // line, and no output file.
    const auto run = runShell ("'" KELVANE_RENDER_PATH "' - '" + path ("out.wav") + "' < '" + path ("text.txt") + "'");
    EXPECT_EQ (run.exitCode, 1);
    EXPECT_EQ (run.output.trim(), "kelvane-render: cannot read standard input: it is not WAV (standard input takes WAV only)");
    EXPECT_FALSE (file ("out.wav").exists());
}

TEST_F (RenderCli, ALongStreamTakesNoMoreMemoryThanAShortOne)
{
    // The renderer's peak memory for a long stream of unknown length, fed through a pipe,
    // against the same for a short one: a render that kept the audio would need at
    // least the stream's size more.
    constexpr double rate = 48000.0;
    // One second of stereo sine, 48000 frames, is written below as interleaved 16-bit samples:
    // 48000 × 2 × 2 = 192000 bytes per second of stream.
    const auto chunk = test::makeSine (2, 48000, rate, 440.0, 0.5f);
    // An empty buffer gives only the header, with both sizes marked unknown, so any amount of
    // sample data may follow it.
    const auto header = streamedWav (juce::AudioBuffer<float> (2, 0), rate, 16);
    juce::MemoryOutputStream samples;
    for (int i = 0; i < chunk.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            samples.writeShort ((short) juce::roundToInt (chunk.getSample (c, i) * 32767.0f));

    // A renderer that died early must fail the test, not end it with SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);
    // Returns the child's peak resident size (ru_maxrss, kilobytes on Linux) after feeding it the
    // header and `seconds` copies of the one-second chunk, or -1 if the pipe, a write, or the
    // renderer's exit fails.
    const auto peakKilobytes = [&] (int seconds) -> long {
        int toChild[2];
        // With O_CLOEXEC the renderer does not inherit the write end; if it did, its read end
        // would never see end of file and it would wait forever.
        if (pipe2 (toChild, O_CLOEXEC) != 0)
            return -1;
        const int quiet = open ("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t pid = fork();
        if (pid == 0)
        {
            // dup2 makes copies without close-on-exec, so after the exec the child keeps only
            // standard input, output and error.
            dup2 (toChild[0], STDIN_FILENO);
            dup2 (quiet, STDOUT_FILENO);
            dup2 (quiet, STDERR_FILENO);
            execl (KELVANE_RENDER_PATH, KELVANE_RENDER_PATH, "-", "-", "--set", "osRender=Off", (char*) nullptr);
            // Reached only if execl fails; exit status 127 makes the parent's check return -1.
            _exit (127);
        }
        close (toChild[0]);
        close (quiet);
        bool written = write (toChild[1], header.getData(), header.getSize()) == (ssize_t) header.getSize();
        for (int s = 0; s < seconds && written; ++s)
            written = write (toChild[1], samples.getData(), samples.getDataSize()) == (ssize_t) samples.getDataSize();
        // Closing the write end gives the renderer end of file, so it finishes the render and
        // exits.
        close (toChild[1]);
        int status = 0;
        rusage usage {};
        // wait4 both reaps the child and returns its resource usage; any failure, nonzero exit or
        // short write yields -1, which the ASSERT_GT checks below catch.
        if (wait4 (pid, &status, 0, &usage) != pid || ! WIFEXITED (status) || WEXITSTATUS (status) != 0 || ! written)
            return -1;
        return usage.ru_maxrss;
    };

    const long shortRun = peakKilobytes (1);
    constexpr int longSeconds = 600;
    const long longRun = peakKilobytes (longSeconds);
    ASSERT_GT (shortRun, 0);
    ASSERT_GT (longRun, 0);
    // 192000 bytes × 600 s = 115200000 bytes, 112500 kB; the long run may use at most a tenth of
    // that, 11250 kB, more than the short one.
    const long streamKilobytes = (long) samples.getDataSize() * longSeconds / 1024;
    EXPECT_LT (longRun - shortRun, streamKilobytes / 10) << shortRun << " kB for 1 s, " << longRun << " kB for "
                                                         << longSeconds << " s";
}
