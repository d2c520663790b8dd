/*
 * Command-line entry point for the validator. It reads the arguments and either compares two WAV
 * files or loads the plug-in through PluginSource. With a plug-in loaded, it runs the checks, a
 * soak, or a render to file. The exit code is 0 on a pass, 1 on a failed check, soak, render or
 * comparison, and 2 on a usage or loading error.
 */
#include "Checks.h"
#include "Render.h"
#include "Soak.h"

#include <iostream>

namespace
{
constexpr const char* usage =
    "usage: kelvane-validate VST3|LV2 <bundle> [--only check,check...]\n"
    "       kelvane-validate VST3|LV2 <bundle> --soak [seconds]   (default 600)\n"
    "       kelvane-validate VST3|LV2 <bundle> --render in.wav out.wav [--offline] [\"Parameter Name=value\" ...]\n"
    "       kelvane-validate --compare a.wav b.wav [tolerance dBFS [delay]]   (default -120 dBFS, b not delayed)\n";

void report (const char* name, const CheckResult& result)
{
    std::cout << (result.passed ? "PASS " : "FAIL ") << name << ": " << result.detail << std::endl;
}

int runChecks (const PluginSource& source, const juce::StringArray& only)
{
    int failures = 0, run = 0;
    for (const auto& check : allChecks())
    {
        // An empty list runs every check. Otherwise names must match exactly, since
        // StringArray::contains is case-sensitive here.
        if (! only.isEmpty() && ! only.contains (check.name))
            continue;
        const auto result = check.run (source);
        report (check.name, result);
        failures += result.passed ? 0 : 1;
        ++run;
    }
    // When --only names no known check, the valid names are listed and the exit code is 2, rather
    // than reporting 0 of 0 passed.
    if (run == 0)
    {
        std::cerr << "no check matches; the checks are:";
        for (const auto& check : allChecks())
            std::cerr << " " << check.name;
        std::cerr << std::endl;
        return 2;
    }
    std::cout << source.getFormatName() << ": " << run - failures << " of " << run << " checks passed" << std::endl;
    return failures == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    // StringArray returns an empty string past its end, so running with no arguments falls through
    // to the usage text.
    if (args[0] == "--compare" && args.size() >= 3 && args.size() <= 5)
    {
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        juce::String summary;
        // Tolerance defaults to -120 dBFS and delay to 0; for example, --compare a.wav b.wav -100
        // 32 passes -100 and 32.
        const auto problem = compareFiles (cwd.getChildFile (args[1]), cwd.getChildFile (args[2]),
                                           args.size() >= 4 ? args[3].getDoubleValue() : -120.0, summary,
                                           args.size() == 5 ? args[4].getIntValue() : 0);
        std::cout << (problem.isEmpty() ? "PASS" : "FAIL") << " compare " << args[1] << " with " << args[2] << ": "
                  << summary << (problem.isEmpty() ? "" : "; " + problem) << std::endl;
        return problem.isEmpty() ? 0 : 1;
    }

    if (args.size() < 2)
    {
        std::cerr << usage;
        return 2;
    }

    const PluginSource source (args[0], juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));
    if (source.getError().isNotEmpty())
    {
        std::cerr << "kelvane-validate: " << source.getError() << std::endl;
        return 2;
    }

    // args[2] is empty when only the format and bundle are given, which runs every check.
    const auto option = args[2];
    if (option.isEmpty())
        return runChecks (source, {});
    if (option == "--only" && args.size() == 4)
        return runChecks (source, juce::StringArray::fromTokens (args[3], ",", ""));
    if (option == "--soak" && args.size() <= 4)
    {
        // A missing seconds argument means 600, and text that does not parse gives 0, which is
        // refused below.
        const double seconds = args.size() == 4 ? args[3].getDoubleValue() : 600.0;
        if (seconds <= 0.0)
        {
            std::cerr << "kelvane-validate: the soak needs a positive number of seconds" << std::endl;
            return 2;
        }
        const auto result = soak (source, seconds);
        report ("soak", result);
        return result.passed ? 0 : 1;
    }
    if (option == "--render" && args.size() >= 5)
    {
        // After the format, bundle, --render and the two paths are removed, what remains are the
        // parameter settings, and --offline may sit anywhere among them.
        auto settings = args;
        settings.removeRange (0, 5);
        const bool offline = settings.contains ("--offline");
        settings.removeString ("--offline");
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto problem = renderFile (source, cwd.getChildFile (args[3]), cwd.getChildFile (args[4]), settings, offline);
        if (problem.isNotEmpty())
        {
            std::cerr << "kelvane-validate: " << problem << std::endl;
            return 1;
        }
        return 0;
    }
    std::cerr << usage;
    return 2;
}
