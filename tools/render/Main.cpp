// kelvane-render: runs Kelvane over audio files the way a host's offline bounce does.
#include "AudioInput.h"
#include "BatchRender.h"
#include "CliError.h"
#include "FileRender.h"
#include "OfflineRender.h"
#include "ParameterList.h"
#include "ParameterText.h"
#include "PresetList.h"
#include "ProgressBar.h"
#include "RenderCommandLine.h"
#include "RenderSettings.h"
#include "PluginProcessor.h"
#include "assist/AssistReport.h"
#include "assist/OfflineAssist.h"

#include <iostream>

namespace render
{
namespace
{
// Long enough that a person would wonder whether anything is happening.
constexpr double secondsBeforeABar = 1.0;

void printSummary (std::ostream& out, const RenderJob& job, const FileRender::Result& r)
{
    const auto line = [] (const char* what, const LevelStats& l) {
        return juce::String::formatted ("  %-7s peak %7.2f dBFS   RMS %7.2f dBFS\n", what, l.peakDb(), l.rmsDb());
    };
    const auto& s = r.summary;
    out << (r.inputName + " -> " + r.outputName
            + juce::String::formatted (": %d Hz, %d ch, %.2f s, ", (int) r.sampleRate, r.channels, r.seconds())
            + (job.bits == 32 ? "32-bit float" : juce::String (job.bits) + "-bit")
            + "\n" + line ("input", s.input) + line ("output", s.output)
            + juce::String::formatted ("  largest gain reduction %.2f dB\n", (double) s.largestReductionDb)
            + "  latency " + juce::String (s.latencySamples) + " samples (compensated)\n")
        << std::flush;
}

/** One input to one output, either of which may be a pipe. */
void render (const RenderJob& job, VcaProcessor& processor)
{
    const auto input = job.inputIsPipe ? std::nullopt : std::optional<juce::File> (job.input);
    const auto output = job.outputIsPipe ? std::nullopt : std::optional<juce::File> (job.output);
    std::optional<ProgressBar> bar (secondsBeforeABar);
    const auto result = FileRender::run (input, output, sideChainOf (job), processor, job.blockSize, job.bits,
                                         [&] (double f) { bar->update (f); });
    bar.reset();
    // With the audio on stdout, the summary goes to stderr.
    printSummary (job.outputIsPipe ? std::cerr : std::cout, job, result);
}

/** The listening pass over the start of the input, as the ASSIST button runs it; the
    proposal goes to stdout, the pass's own lines to stderr. Returns the exit code. */
int assist (const RenderJob& job, VcaProcessor& processor, const ParameterText& parameters)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto reader = openInput (job.input, formats);
    OfflineRender::prepare (processor, *reader, job.blockSize);

    // A pass never holds more than 14 s, so nothing later is read.
    const auto length = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) (reader->sampleRate * 14.0));
    juce::AudioBuffer<float> audio ((int) reader->numChannels, length);
    reader->read (&audio, 0, length, 0, true, true);

    const auto outcome = sv::OfflineAssist::run (processor, audio, job.blockSize, job.bpm);
    for (const auto& line : outcome.lines)
        sv::AssistReport::writeToStandardError (line);
    if (! outcome.proposal.has_value())
        return CliError::fileProblem;

    const auto& p = *outcome.proposal;
    const int depth = (int) processor.apvts.getRawParameterValue ("assistDepth")->load();
    std::cout << juce::String::formatted ("proposal: input gain %.2f dB, threshold %.2f dB, output gain %.2f dB\n"
                                          "per-hit gain reduction %.1f dB against a target of %d dB (%s)\n",
                                          (double) p.inputGainDb, (double) p.thresholdDb, (double) p.outputGainDb,
                                          (double) p.perHitGrDb, sv::AssistEngine::targetDb (depth),
                                          p.offTarget ? "off target" : "on target")
              << std::flush;

    if (job.assistApply)
    {
        parameters.apply ("inputGain=" + juce::String (p.inputGainDb));
        parameters.apply ("threshold=" + juce::String (p.thresholdDb));
        parameters.apply ("outputGain=" + juce::String (p.outputGainDb));
        render (job, processor);
    }
    return 0;
}

int run (const juce::StringArray& args)
{
    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::cout << RenderCommandLine::help();
        return 0;
    }
    if (args.contains ("--version"))
    {
        std::cout << "kelvane-render " KELVANE_VERSION "\n";
        return 0;
    }
    if (args.contains ("--list"))
    {
        std::cout << ParameterList::table (VcaProcessor());
        return 0;
    }
    if (args.contains ("--list-presets"))
    {
        std::cout << PresetList::table();
        return 0;
    }
    const auto job = RenderCommandLine().parse (args);
    if (const auto sideChain = sideChainOf (job))
        sideChain->check(); // before any file is rendered
    const RenderSettings settings (job);

    // The settings are tried on this processor first, so a bad one stops the run before any file.
    VcaProcessor processor;
    const ParameterText parameters (processor.apvts);
    settings.applyTo (processor);

    if (job.assist)
        return assist (job, processor, parameters);
    if (job.outputFolder.has_value())
        return BatchRender (job, settings).run();
    render (job, processor);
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
