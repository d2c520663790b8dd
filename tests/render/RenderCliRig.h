#pragma once

#include "ProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

/** Runs the built kelvane-render as a person does, and makes and reads its files. */
namespace rendertest
{
struct CliRun
{
    int exitCode;
    juce::String output; // stdout and stderr together
};

/** Starts a program with its stdout and stderr on outputFd; the pid, or -1. */
inline pid_t startProgram (const char* path, const std::vector<std::string>& args, int outputFd)
{
    std::vector<char*> argv { const_cast<char*> (path) };
    for (const auto& arg : args)
        argv.push_back (const_cast<char*> (arg.c_str()));
    argv.push_back (nullptr);

    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2 (outputFd, STDOUT_FILENO);
        dup2 (outputFd, STDERR_FILENO);
        execv (path, argv.data());
        _exit (127);
    }
    return pid;
}

/** Starts the built kelvane-render with its stdout and stderr on outputFd; the pid, or -1. */
inline pid_t startRenderer (const std::vector<std::string>& args, int outputFd)
{
    return startProgram (KELVANE_RENDER_PATH, args, outputFd);
}

/** Runs a program and waits for it. The framework's ChildProcess reports 0 for a child
    killed by a signal (a sanitizer's abort among them), so the child is waited for here,
    and such a death fails the test with the child's output. */
inline CliRun runProgram (const char* path, const juce::StringArray& args)
{
    std::vector<std::string> argStrings;
    for (const auto& arg : args)
        argStrings.push_back (arg.toStdString());

    int pipeEnds[2];
    if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
        return { -1, juce::String ("no pipe for ") + path };
    const pid_t pid = startProgram (path, argStrings, pipeEnds[1]);
    close (pipeEnds[1]);

    juce::MemoryOutputStream output;
    char buffer[4096];
    for (ssize_t n; (n = read (pipeEnds[0], buffer, sizeof (buffer))) != 0;)
    {
        if (n > 0)
            output.write (buffer, (size_t) n);
        else if (errno != EINTR)
            break;
    }
    close (pipeEnds[0]);

    int status = 0;
    pid_t waited = -1;
    while (pid > 0 && (waited = waitpid (pid, &status, 0)) < 0 && errno == EINTR) {}
    if (waited != pid)
        return { -1, juce::String ("could not run ") + path };
    if (WIFSIGNALED (status))
    {
        ADD_FAILURE() << path << " was killed by signal " << WTERMSIG (status) << "; its output:\n" << output.toString();
        return { -1, output.toString() };
    }
    return { WEXITSTATUS (status), output.toString() };
}

inline CliRun runRenderer (const juce::StringArray& args)
{
    return runProgram (KELVANE_RENDER_PATH, args);
}

/** A file's bytes, for comparing renders. */
inline juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

/** Runs a shell command line, for pipelines; the output is what the pipeline leaves on stderr. */
inline CliRun runShell (const juce::String& commandLine)
{
    return runProgram ("/bin/sh", { "-c", commandLine });
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline juce::AudioBuffer<float> readWav (const juce::File& file, double& rate, int& bits)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    rate = reader->sampleRate;
    bits = (int) reader->bitsPerSample;
    return audio;
}

/** Offline render in this process, as a host bounces: the input followed by silence
    for the latency, with the first latency samples dropped. */
inline juce::AudioBuffer<float> referenceRender (const juce::AudioBuffer<float>& input,
                                                 const juce::StringPairArray& plainValues, double rate)
{
    VcaProcessor p;
    for (const auto& id : plainValues.getAllKeys())
        test::setParam (p, id.toRawUTF8(), plainValues[id].getFloatValue());
    p.setNonRealtime (true);
    p.setRateAndBufferSizeDetails (rate, 512);
    p.prepareToPlay (rate, 512);
    const int latency = p.getLatencySamples();
    juce::AudioBuffer<float> padded (input.getNumChannels(), input.getNumSamples() + latency);
    padded.clear();
    for (int c = 0; c < input.getNumChannels(); ++c)
        padded.copyFrom (c, 0, input, c, 0, input.getNumSamples());
    test::renderBlocks (p, padded, 512);
    juce::AudioBuffer<float> aligned (input.getNumChannels(), input.getNumSamples());
    for (int c = 0; c < input.getNumChannels(); ++c)
        aligned.copyFrom (c, 0, padded, c, latency, input.getNumSamples());
    return aligned;
}

/** A fresh folder per test, removed afterwards. */
struct RenderCli : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        folder = folderName.getFile();
        ASSERT_TRUE (folder.createDirectory());
    }

    void TearDown() override { folder.deleteRecursively(); }

    juce::File file (const char* name) const { return folder.getChildFile (name); }
    juce::String path (const char* name) const { return file (name).getFullPathName(); }

    /** Every name in the folder, hidden ones included. */
    juce::StringArray filesInFolder() const { return filesIn (folder); }

    static juce::StringArray filesIn (const juce::File& dir)
    {
        juce::StringArray names;
        for (const auto& f : dir.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                 juce::File::FollowSymlinks::no))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }
};
} // namespace rendertest
