/*
 * Turns the end of each helper run into either nothing, which means start again, or a Failure. A
 * run that never reached up() goes to endedEarly, which looks in the kept standard error first for
 * a dynamic loader complaint and otherwise quotes its last non-empty line. A run that had been up
 * adds its end time to a sliding window, and only deathLimit ends inside deathWindowMs give up.
 * describe turns a waitpid status into words for both kinds of message.
 */
#include "HelperSupervisor.h"

#include <cstring>

#include <sys/wait.h>

namespace sv
{
namespace
{
constexpr const char* loaderMark = "error while loading shared libraries: ";
constexpr const char* loaderNotFound = "cannot open shared object file";
constexpr const char* reopen = ", then open the editor again.";
constexpr const char* keepsFailing = "Its messages are on standard error; reinstall Kelvane if this keeps happening";

/** The dynamic loader's complaint in the helper's last words, "library: reason", or nothing. */
juce::String loaderComplaint (const juce::String& errorOutput)
{
    // The last complaint counts. Example: "error while loading shared libraries: libfoo.so.1:
    // cannot open shared object file" yields "libfoo.so.1: cannot open shared object file".
    const auto at = errorOutput.lastIndexOf (loaderMark);
    if (at < 0)
        return {};
    return errorOutput.substring (at + (int) std::strlen (loaderMark))
        .upToFirstOccurrenceOf ("\n", false, false)
        .trim();
}

juce::String lastLine (const juce::String& errorOutput)
{
    // Trailing newlines are trimmed and blank lines removed, so a final newline never makes the
    // last line empty.
    auto lines = juce::StringArray::fromLines (errorOutput.trimEnd());
    lines.removeEmptyStrings();
    return lines.isEmpty() ? juce::String() : lines[lines.size() - 1].trim();
}
} // namespace

juce::String HelperSupervisor::Failure::line() const
{
    return "Kelvane: the editor's web view cannot run. " + what + " " + remedy;
}

HelperSupervisor::HelperSupervisor (juce::File programFile)
    : program (std::move (programFile))
{
}

HelperSupervisor::Failure HelperSupervisor::cannotStart (int spawnError) const
{
    const auto path = program.getFullPathName();
    // A missing file is reported whatever spawnError says, since reinstalling is the useful
    // remedy.
    if (! program.existsAsFile())
        return { "The web view helper is missing: Kelvane expects it at " + path + ".",
                 "Reinstall Kelvane so that kelvane-webview sits beside the plug-in" + juce::String (reopen) };

    return { "The web view helper at " + path + " cannot be started (" + juce::String (std::strerror (spawnError)) +
                 ").",
             "Make sure it is an executable program (reinstall Kelvane)" + juce::String (reopen) };
}

std::optional<HelperSupervisor::Failure> HelperSupervisor::ended (int waitStatus, const juce::String& errorOutput,
                                                                  double nowMs)
{
    if (! upInThisRun)
        return endedEarly (waitStatus, errorOutput);

    // The deque is never empty in the loop: the time just pushed is 0 ms old. Example: ends at 0,
    // 4000 and 9000 ms keep all three (9000 ≤ 10000), so three reach deathLimit and give up; a
    // third end at 11000 drops 0, leaving two, and restarts.
    deathTimesMs.push_back (nowMs);
    while (nowMs - deathTimesMs.front() > deathWindowMs)
        deathTimesMs.pop_front();

    if ((int) deathTimesMs.size() < deathLimit)
        return std::nullopt;

    return Failure{ "The web view helper stopped " + juce::String (deathLimit) + " times within " +
                        juce::String (juce::roundToInt (deathWindowMs / 1000.0)) +
                        " seconds (last: " + describe (waitStatus) + ").",
                    keepsFailing + juce::String (reopen) };
}

HelperSupervisor::Failure HelperSupervisor::endedEarly (int waitStatus, const juce::String& errorOutput) const
{
    const auto complaint = loaderComplaint (errorOutput);
    if (complaint.isNotEmpty())
    {
        // Split at the first colon: the library name before it, the loader's reason after it.
        const auto library = complaint.upToFirstOccurrenceOf (":", false, false).trim();
        const auto reason = complaint.fromFirstOccurrenceOf (":", false, false).trim();
        return { "The web view helper cannot run: the library " + library +
                     (reason.startsWith (loaderNotFound) ? juce::String (" is missing.")
                                                         : " cannot be loaded (" + reason + ")."),
                 "Install the package that provides it (for WebKitGTK 4.1 on Debian: libwebkit2gtk-4.1-0)" +
                     juce::String (reopen) };
    }

    const auto said = lastLine (errorOutput);
    return { "The web view helper " + describe (waitStatus) + " before showing the page" +
                 (said.isEmpty() ? "" : ": " + said) + ".",
             keepsFailing + juce::String (reopen) };
}

juce::String HelperSupervisor::describe (int waitStatus)
{
    if (WIFSIGNALED (waitStatus))
        return "was ended by signal " + juce::String (WTERMSIG (waitStatus)) + " (" +
               juce::String (strsignal (WTERMSIG (waitStatus))) + ")";
    // A status that was not a signal is read as an exit code.
    return "exited with status " + juce::String (WEXITSTATUS (waitStatus));
}
} // namespace sv
