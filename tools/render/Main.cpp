// kelvane-render: runs Kelvane over an audio file the way a host's offline bounce does.
#include "CliError.h"
#include "OfflineRender.h"
#include "ParameterText.h"
#include "PartialFile.h"
#include "ProgressBar.h"
#include "RenderCommandLine.h"
#include "PluginProcessor.h"

#include <iostream>
#include <sys/stat.h>

namespace render
{
namespace
{
bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    struct stat sa {}, sb {};
    return stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && stat (b.getFullPathName().toRawUTF8(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file, juce::AudioFormatManager& formats)
{
    const auto name = file.getFullPathName().toStdString();
    if (! file.existsAsFile())
        throw fileError ("cannot read " + name + ": no such file");
    if (! file.hasReadAccess())
        throw fileError ("cannot read " + name + ": permission denied");
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw fileError ("cannot read " + name + ": not a WAV, AIFF or FLAC file");
    if (reader->numChannels != 1 && reader->numChannels != 2)
        throw fileError ("cannot read " + name + ": it has " + std::to_string (reader->numChannels)
                         + " channels; mono and stereo are supported");
    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> openOutput (const PartialFile& partial, const juce::File& target,
                                                     const juce::AudioFormatReader& reader, int bits)
{
    auto stream = std::make_unique<juce::FileOutputStream> (partial.getFile());
    if (! stream->openedOk())
        throw fileError ("cannot write " + target.getFullPathName().toStdString() + ": "
                         + stream->getStatus().getErrorMessage().toStdString());
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), reader.sampleRate, reader.numChannels, bits, {}, 0));
    if (writer == nullptr)
        throw fileError ("cannot write " + target.getFullPathName().toStdString() + " at "
                         + std::to_string ((int) reader.sampleRate) + " Hz with " + std::to_string (bits) + " bits");
    stream.release(); // the writer owns it now
    return writer;
}

void printSummary (const RenderJob& job, const juce::AudioFormatReader& reader, const RenderSummary& s)
{
    const auto line = [] (const char* what, const LevelStats& l) {
        return juce::String::formatted ("  %-7s peak %7.2f dBFS   RMS %7.2f dBFS\n", what, l.peakDb(), l.rmsDb());
    };
    std::cout << (job.input.getFileName() + " -> " + job.output.getFileName()
                  + juce::String::formatted (": %d Hz, %u ch, %.2f s, ", (int) reader.sampleRate, reader.numChannels,
                                             (double) reader.lengthInSamples / reader.sampleRate)
                  + (job.bits == 32 ? "32-bit float" : juce::String (job.bits) + "-bit")
                  + "\n" + line ("input", s.input) + line ("output", s.output)
                  + juce::String::formatted ("  largest gain reduction %.2f dB\n", (double) s.largestReductionDb)
                  + "  latency " + juce::String (s.latencySamples) + " samples (compensated)\n")
              << std::flush;
}

int run (const juce::StringArray& args)
{
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << RenderCommandLine::help();
        return 0;
    }
    const auto job = RenderCommandLine().parse (args);
    if (sameFile (job.input, job.output))
        throw usageError ("the output would overwrite the input: " + job.output.getFullPathName().toStdString());

    VcaProcessor processor;
    const ParameterText parameters (processor.apvts);
    for (const auto& setting : job.settings)
        parameters.apply (setting);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = openInput (job.input, formats);

    RenderSummary summary;
    {
        PartialFile partial (job.output);
        auto writer = openOutput (partial, job.output, *reader, job.bits);
        ProgressBar bar ((double) reader->lengthInSamples / reader->sampleRate > 20.0);
        summary = OfflineRender (processor, job.blockSize).run (*reader, *writer, [&] (double f) { bar.update (f); });
        writer.reset(); // completes the header before the rename
        if (! partial.commit())
            throw fileError ("cannot write " + job.output.getFullPathName().toStdString());
    }
    printSummary (job, *reader, summary);
    return 0;
}
} // namespace
} // namespace render

int main (int argc, char* argv[])
{
    // The parameter state runs a timer, which wants a message manager.
    const juce::ScopedJuceInitialiser_GUI juceSystem;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    try
    {
        return render::run (args);
    }
    catch (const render::CliError& e)
    {
        std::cerr << "kelvane-render: " << e.what() << std::endl;
        return e.exitCode;
    }
}
