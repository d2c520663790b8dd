#include "RenderCommandLine.h"
#include "CliError.h"

namespace render
{
namespace
{
int wholeNumber (const juce::String& option, const juce::String& text, int lowest, int highest)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9
        || trimmed.getIntValue() < lowest || trimmed.getIntValue() > highest)
        throw usageError ((option + " expects a whole number from " + juce::String (lowest) + " to "
                           + juce::String (highest) + ", not \"" + text + "\"").toStdString());
    return trimmed.getIntValue();
}
} // namespace

RenderCommandLine::RenderCommandLine()
{
    options = {
        { "--set", [] (RenderJob& job, const juce::String& v) { job.settings.add (v); } },
        { "--block", [] (RenderJob& job, const juce::String& v) { job.blockSize = wholeNumber ("--block", v, 1, 65536); } },
        { "--bits",
          [] (RenderJob& job, const juce::String& v) {
              if (! juce::StringArray { "16", "24", "32" }.contains (v.trim()))
                  throw usageError ("--bits expects 16, 24 or 32, not \"" + v.toStdString() + "\"");
              job.bits = v.trim().getIntValue();
          } },
    };
}

RenderJob RenderCommandLine::parse (const juce::StringArray& args) const
{
    RenderJob job;
    juce::StringArray positional;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        if (! arg.startsWith ("--"))
        {
            positional.add (arg);
            continue;
        }
        // Both "--set x=1" and "--set=x=1" are accepted.
        const auto name = arg.upToFirstOccurrenceOf ("=", false, false);
        const auto found = std::find_if (options.begin(), options.end(), [&] (const Option& o) { return o.name == name; });
        if (found == options.end())
            throw usageError ("unknown option " + name.toStdString() + " (see --help)");
        juce::String value;
        if (arg.contains ("="))
            value = arg.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            throw usageError (name.toStdString() + " needs a value");
        found->apply (job, value);
    }

    if (positional.size() != 2)
        throw usageError (usage().toStdString());

    const auto here = juce::File::getCurrentWorkingDirectory();
    job.input = here.getChildFile (positional[0]);
    job.output = here.getChildFile (positional[1]);
    if (! job.output.hasFileExtension ("wav"))
        throw usageError ("the output is written as WAV; name it with .wav: " + positional[1].toStdString());
    return job;
}

juce::String RenderCommandLine::usage()
{
    return "usage: kelvane-render IN OUT.wav [--set id=value]... [--block N] [--bits 16|24|32]";
}

juce::String RenderCommandLine::help()
{
    return usage() + "\n\n"
        "Runs Kelvane over IN (WAV, AIFF or FLAC; mono or stereo) as an offline bounce does and\n"
        "writes OUT as WAV, lined up with IN (latency compensated, tail flushed).\n\n"
        "  --set id=value   a parameter in its own units: threshold=-24, attack=10, ratio=8,\n"
        "                   osRender=32x, vuRef=-24, releaseAuto=on (repeatable)\n"
        "  --block N        block size handed to the processor (default 512)\n"
        "  --bits B         16 or 24 for integer PCM; 32-bit float by default\n";
}

} // namespace render
