/*
 * Parses the renderer's arguments into a RenderJob. The constructor fills a table of options, each
 * a name with a lambda that checks its value and stores it in the job. parse() routes every
 * argument starting with "--", and "-o", through that table, and collects the rest as positionals.
 * It then picks a mode: the assist modes return after their own checks; otherwise -o selects
 * checkBatch() and its absence checkSingle(), which turn the positionals into inputs and outputs.
 * Every refusal is thrown as a usage error.
 */
#include "RenderCommandLine.h"
#include "CliError.h"

namespace render
{
namespace
{
constexpr int mostJobs = 64; // as many renders as a batch may run at once

// Digits only, so signs, decimals and inner spaces are refused. The nine-digit cap keeps
// getIntValue within an int before the range test; "65537" for --block then fails on highest.
int wholeNumber (const juce::String& option, const juce::String& text, int lowest, int highest)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9
        || trimmed.getIntValue() < lowest || trimmed.getIntValue() > highest)
        throw usageError ((option + " expects a whole number from " + juce::String (lowest) + " to "
                           + juce::String (highest) + ", not \"" + text + "\"").toStdString());
    return trimmed.getIntValue();
}

// Digits and dots only, at most nine characters, above 0 and at most 999: "0" and "1000" are
// refused, "120.5" is accepted.
double tempo (const juce::String& text)
{
    const auto trimmed = text.trim();
    const double bpm = trimmed.getDoubleValue();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || trimmed.length() > 9 || bpm <= 0.0 || bpm > 999.0)
        throw usageError ("--bpm expects a tempo above 0 and up to 999, not \"" + text.toStdString() + "\"");
    return bpm;
}

// Relative paths are resolved from the working directory; an absolute path stays as given.
juce::File fromHere (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// The message names the path as the user typed it, not the resolved one.
void requireWav (const juce::File& output, const juce::String& asGiven)
{
    if (! output.hasFileExtension ("wav"))
        throw usageError ("the output is written as WAV; name it with .wav: " + asGiven.toStdString());
}
} // namespace

RenderCommandLine::RenderCommandLine()
{
    // Each lambda runs once per occurrence, so a repeated option overwrites its earlier value,
    // except --set, which appends to the list.
    options = {
        { "--set", [] (RenderJob& job, const juce::String& v) { job.settings.add (v); } },
        { "--state", [] (RenderJob& job, const juce::String& v) { job.stateFile = fromHere (v); } },
        { "--preset", [] (RenderJob& job, const juce::String& v) { job.preset = v; } },
        { "--sidechain", [] (RenderJob& job, const juce::String& v) { job.sideChain = fromHere (v); } },
        { "--block", [] (RenderJob& job, const juce::String& v) { job.blockSize = wholeNumber ("--block", v, 1, 65536); } },
        { "--bits",
          [] (RenderJob& job, const juce::String& v) {
              // Only these exact texts after trimming, so "24.0" is refused.
              if (! juce::StringArray { "16", "24", "32" }.contains (v.trim()))
                  throw usageError ("--bits expects 16, 24 or 32, not \"" + v.toStdString() + "\"");
              job.bits = v.trim().getIntValue();
          } },
        { "-o", [] (RenderJob& job, const juce::String& v) { job.outputFolder = fromHere (v); } },
        { "--jobs", [] (RenderJob& job, const juce::String& v) { job.jobs = wholeNumber ("--jobs", v, 1, mostJobs); } },
        // The files of the assist modes take the places of IN and OUT.
        { "--assist", [] (RenderJob& job, const juce::String& v) { job.assist = true; job.input = juce::File::getCurrentWorkingDirectory().getChildFile (v); } },
        { "--assist-apply", [] (RenderJob& job, const juce::String& v) { job.assistApply = true; job.output = juce::File::getCurrentWorkingDirectory().getChildFile (v); } },
        { "--bpm", [] (RenderJob& job, const juce::String& v) { job.bpm = tempo (v); } },
    };
}

RenderJob RenderCommandLine::parse (const juce::StringArray& args) const
{
    RenderJob job;
    // By default as many jobs as there are cores, kept within 1 to mostJobs; --jobs overrides it.
    job.jobs = juce::jlimit (1, mostJobs, juce::SystemStats::getNumCpus());
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Anything without a leading "--" is positional except "-o", so "-" and other single-dash
        // arguments are positionals.
        if (! arg.startsWith ("--") && arg != "-o")
        {
            positional.add (arg);
            continue;
        }
        // Both "--set x=1" and "--set=x=1" are accepted.
        const auto name = arg.upToFirstOccurrenceOf ("=", false, false);
        // The option name is matched exactly against the text before any '='; "--set=x=1" gives
        // the name "--set" and the value "x=1".
        const auto found = std::find_if (options.begin(), options.end(), [&] (const Option& o) { return o.name == name; });
        if (found == options.end())
            throw usageError ("unknown option " + name.toStdString() + " (see --help)");
        juce::String value;
        // A value after '=' may be empty. Otherwise the next argument is taken whatever it is, so
        // "--state --set" reads "--set" as the file.
        if (arg.contains ("="))
            value = arg.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw usageError (name.toStdString() + " needs a value");
        // The option's lambda may throw its own usage error for a bad value.
        found->apply (job, value);
    }

    if (job.assist || job.assistApply)
    {
        // The assist modes need --assist itself: --assist-apply alone, any positional, or -o each
        // bring the usage text.
        if (! job.assist || ! positional.isEmpty() || job.outputFolder.has_value())
            throw usageError (usage().toStdString());
        if (job.assistApply && ! job.output.hasFileExtension ("wav"))
            throw usageError ("the output is written as WAV; name it with .wav: " + job.output.getFullPathName().toStdString());
        return job;
    }
    // --bpm is only used by an assist pass, so outside one it is a usage error.
    if (job.bpm.has_value())
        throw usageError (usage().toStdString());

    if (job.outputFolder.has_value())
        checkBatch (job, positional);
    else
        checkSingle (job, positional);
    return job;
}

void RenderCommandLine::checkSingle (RenderJob& job, const juce::StringArray& positional)
{
    // More than two positionals means several inputs, so the message points to -o; fewer than two
    // gives the usage text.
    if (positional.size() > 2)
        throw usageError ("several inputs are rendered into a folder: add -o DIR");
    if (positional.size() != 2)
        throw usageError (usage().toStdString());

    // Input and output may each be a pipe independently; a piped output has no name, so the .wav
    // check is skipped for it.
    job.inputIsPipe = positional[0] == pipeName;
    job.outputIsPipe = positional[1] == pipeName;
    if (! job.inputIsPipe)
        job.input = fromHere (positional[0]);
    if (! job.outputIsPipe)
    {
        job.output = fromHere (positional[1]);
        requireWav (job.output, positional[1]);
    }
}

void RenderCommandLine::checkBatch (RenderJob& job, const juce::StringArray& positional)
{
    if (positional.isEmpty())
        throw usageError ("-o DIR needs at least one input");
    juce::StringArray outputNames;
    for (const auto& in : positional)
    {
        // A batch renders files by name, so the piped input is refused here.
        if (in == pipeName)
            throw usageError ("standard input cannot be part of a batch; render it alone: kelvane-render - OUT.wav");
        const auto file = fromHere (in);
        // Outputs take the input's base name with .wav, so "a.flac" and "a.aiff" would both become
        // "a.wav"; that clash is refused before any render starts.
        const auto name = file.getFileNameWithoutExtension() + ".wav";
        if (outputNames.contains (name))
            throw usageError ("two inputs would both be written to " + name.toStdString() + " in the output folder");
        outputNames.add (name);
        job.batchInputs.add (file);
    }
}

// The one-line form, thrown for a command line that fits no mode.
juce::String RenderCommandLine::usage()
{
    return "usage: kelvane-render IN OUT.wav | IN... -o DIR [--jobs N] [--state FILE] [--preset NAME] [--sidechain FILE]"
           " [--set id=value]... [--block N] [--bits 16|24|32] | --assist IN [--bpm N] [--assist-apply OUT.wav] | --list"
           " | --list-presets | --version";
}

// The full text for --help, with each option and the exit codes.
juce::String RenderCommandLine::help()
{
    return "usage: kelvane-render IN OUT.wav [options]\n"
        "       kelvane-render IN... -o DIR [--jobs N] [options]\n"
        "       kelvane-render --assist IN [--bpm N] [--assist-apply OUT.wav] [options]\n"
        "       kelvane-render --list | --list-presets | --version | --help\n"
        "options: [--state FILE] [--preset NAME] [--sidechain FILE] [--set id=value]... [--block N] [--bits 16|24|32]\n\n"
        "Runs Kelvane over IN (WAV, AIFF or FLAC; mono or stereo) as an offline bounce does and\n"
        "writes OUT as WAV, lined up with IN (latency compensated, tail flushed).\n\n"
        "  IN OUT.wav       one file; \"-\" as IN reads WAV from standard input, \"-\" as OUT\n"
        "                   writes WAV to standard output (the summary then goes to stderr)\n"
        "  IN... -o DIR     several files into DIR, each under its own name with .wav; a file\n"
        "                   that fails is reported and skipped, the others are rendered\n"
        "  --jobs N         files rendered at once in a batch (default: the number of cores)\n"
        "  --state FILE     start from a saved state: \"Save current state...\" in the Standalone,\n"
        "                   its settings file (~/.config/Kelvane.settings) or a plug-in state blob\n"
        "  --preset NAME    a factory preset (see --list-presets), after --state, before --set;\n"
        "                   it leaves the oversampling, 0 VU reference and side chain alone\n"
        "  --sidechain FILE the side-chain input (mono or stereo, at IN's rate) for every IN: the\n"
        "                   detector hears it with scSource=External, the output is it with\n"
        "                   scListen=on; silence after its end, the rest ignored after IN's\n"
        "  --set id=value   a parameter in its own units: threshold=-24, attack=10, ratio=8,\n"
        "                   osRender=32x, vuRef=-24, releaseAuto=on (repeatable; after --preset)\n"
        "  --block N        block size handed to the processor (default 512)\n"
        "  --bits B         16 or 24 for integer PCM; 32-bit float by default\n"
        "  --list           every parameter with its id, range or choices, unit and default\n"
        "  --list-presets   the factory presets: each one's name and what it is for\n"
        "  --version        the version of Kelvane this renderer runs\n\n"
        "--assist IN listens to the start of IN as the ASSIST button does and prints the proposed\n"
        "input gain, threshold and output gain; a file too short, clipped or too quiet fails.\n"
        "  --bpm N          the host tempo: the pass listens for 32 beats (4 to 12 s; 10 s without)\n"
        "  --assist-apply OUT.wav   then renders IN to OUT with the proposal applied\n\n"
        "Exit code: 0 when every file was rendered, 1 when a file could not be read or written,\n"
        "2 for a wrong command line or a side-chain file that cannot be used.\n";
}

} // namespace render
