/*
 * Drives HelperSupervisor through starting, up and ended with made-up wait statuses and error
 * output, then checks the failure it describes. The tests cover an end before the page showed, a
 * program that cannot start at all, and repeated deaths after a start that worked. In the last
 * test one supervisor sees every death of a case, so its verdict depends on the times of the
 * earlier deaths it was given.
 */
#include "webview/HelperSupervisor.h"

#include <gtest/gtest.h>

namespace
{
// Wait statuses as waitpid reports them on Linux.
constexpr int exited (int code)
{
    // The exit code sits in bits 8 to 15 with the low bits zero, so exited (127) is 0x7F00, which
    // reads as a normal exit.
    return code << 8;
}
constexpr int signalled (int signal)
{
    // A bare signal number in the low bits reads as "terminated by that signal": signalled (9) is
    // 9, the kill signal.
    return signal;
}

const juce::File program ("/opt/kelvane/kelvane-webview");
// The dynamic loader's message for a missing shared library. The expected text names the library
// taken from it.
constexpr const char* loaderError =
    "/opt/kelvane/kelvane-webview: error while loading shared libraries: libwebkit2gtk-4.1.so.0: "
    "cannot open shared object file: No such file or directory\n";
} // namespace

TEST (HelperSupervisor, AnEarlyEndGivesUpAndSaysWhy)
{
    const struct
    {
        const char* name;
        int waitStatus;
        const char* errorOutput;
        const char* expected;
    } cases[] = {
        { "status", exited (1), "", "The web view helper exited with status 1 before showing the page." },
        { "status and its last words", exited (1), "Gtk-WARNING: x\nkelvane-webview: cannot open the X display\n\n",
          "The web view helper exited with status 1 before showing the page: kelvane-webview: cannot open the X "
          "display." },
        { "loader", exited (127), loaderError,
          "The web view helper cannot run: the library libwebkit2gtk-4.1.so.0 is missing." },
        { "loader, broken library", exited (127),
          "/opt/kelvane/kelvane-webview: error while loading shared libraries: /tmp/l/libwebkit2gtk-4.1.so.0: file too "
          "short\n",
          "The web view helper cannot run: the library /tmp/l/libwebkit2gtk-4.1.so.0 cannot be loaded (file too "
          "short)." },
        { "signal", signalled (9), "", "The web view helper was ended by signal 9 (Killed) before showing the page." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sv::HelperSupervisor supervisor (program);
        supervisor.starting();
        // The helper is started but never marked up, so a single end gives up at once. The last
        // argument is the time of the end in milliseconds.
        const auto failure = supervisor.ended (c.waitStatus, c.errorOutput, 0.0);
        ASSERT_TRUE (failure.has_value());
        EXPECT_EQ (failure->what, c.expected);
        // Each early-end remedy, whatever its cause, closes with the same instruction.
        EXPECT_TRUE (failure->remedy.endsWith ("then open the editor again.")) << failure->remedy;
    }

    sv::HelperSupervisor supervisor (program);
    supervisor.starting();
    // For a missing library the remedy mentions the name with the "-0" ending, not the soname the
    // loader printed.
    EXPECT_TRUE (supervisor.ended (exited (127), loaderError, 0.0)->remedy.contains ("libwebkit2gtk-4.1-0"));
}

TEST (HelperSupervisor, AProgramThatCannotStartIsNamed)
{
    const juce::TemporaryFile notExecutable;
    ASSERT_TRUE (notExecutable.getFile().replaceWithText ("not a program"));

    // ENOENT gives the "missing" text, which includes the full path the supervisor was given.
    const auto missing = sv::HelperSupervisor (program).cannotStart (ENOENT);
    EXPECT_EQ (missing.what, "The web view helper is missing: Kelvane expects it at /opt/kelvane/kelvane-webview.");
    EXPECT_TRUE (missing.remedy.contains ("kelvane-webview sits beside the plug-in"));

    const auto refused = sv::HelperSupervisor (notExecutable.getFile()).cannotStart (EACCES);
    EXPECT_EQ (refused.what, "The web view helper at " + notExecutable.getFile().getFullPathName() +
                                 " cannot be started (Permission denied).");
    // line() is a fixed prefix, then what, then remedy, joined by single spaces.
    EXPECT_EQ (missing.line(), "Kelvane: the editor's web view cannot run. " + missing.what + " " + missing.remedy);
}

TEST (HelperSupervisor, DeathsAfterStartingAreRetriedUntilThreeFallWithinTenSeconds)
{
    const struct
    {
        const char* name;
        std::vector<double> deathTimesMs;
        int givesUpAt; // index of the death that gives up, -1 for none
    } cases[] = {
        { "three quick deaths", { 0.0, 100.0, 200.0 }, 2 },
        { "three within ten seconds", { 0.0, 5000.0, 10000.0 }, 2 },
        { "spread out", { 0.0, 6000.0, 12000.0, 18000.0, 24000.0 }, -1 },
        { "a burst after a quiet spell", { 0.0, 20000.0, 20500.0, 21000.0 }, 3 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sv::HelperSupervisor supervisor (program);
        for (size_t i = 0; i < c.deathTimesMs.size(); ++i)
        {
            supervisor.starting();
            // After up(), an end counts towards the retry limit instead of giving up at once as in
            // the test above.
            supervisor.up();
            const auto failure = supervisor.ended (exited (3), "", c.deathTimesMs[i]);
            // Traced: "three within ten seconds" gives up at 10000, so a span of exactly 10 s
            // counts. In "spread out" any three deaths span 12 s. In the burst case, 0 and 20000
            // are 20 s apart, so only 20000, 20500 and 21000 (index 3) make three.
            EXPECT_EQ (failure.has_value(), (int) i == c.givesUpAt) << "death " << i;
            if (failure.has_value())
            {
                EXPECT_EQ (failure->what,
                           "The web view helper stopped 3 times within 10 seconds (last: exited with status 3).");
            }
        }
    }
}
