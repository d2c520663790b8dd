/*
 * Runs the path-hint script under bash with a fixed HOME and each case's PATH. It checks that the
 * script always exits 0. It prints the three hint lines when no PATH entry names HOME/.local/bin,
 * and prints nothing when one does.
 */
#include "RenderCliRig.h"

using namespace rendertest;

// The installer's last words: how to reach kelvane-render when ~/.local/bin is not searched.
TEST (InstallHint, TellsHowToReachTheRendererOnlyWhenThePathLacksIt)
{
    const juce::String home = "/home/someone";
    // A trailing slash still counts as the folder. A folder whose name only begins the same, such
    // as .local/bin2, does not count, so a prefix match would wrongly silence the hint.
    const struct { const char* what; juce::String path; bool hint; } cases[] = {
        { "root on Debian", "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", true },
        { "searched", home + "/.local/bin:/usr/bin:/bin", false },
        { "searched, with a slash", "/usr/bin:/bin:" + home + "/.local/bin/", false },
        { "a folder that only starts alike", home + "/.local/bin2:/usr/bin:/bin", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto run = runProgram ("/usr/bin/env", { "HOME=" + home, "PATH=" + c.path, "bash",
                                                       KELVANE_SOURCE_DIR "/scripts/path-hint.sh" });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        if (c.hint)
        {
            EXPECT_TRUE (run.output.contains (home + "/.local/bin is not on your PATH")) << run.output;
            EXPECT_TRUE (run.output.contains ("Run it as " + home + "/.local/bin/kelvane-render")) << run.output;
            EXPECT_TRUE (run.output.contains ("export PATH=\"$HOME/.local/bin:$PATH\"")) << run.output;
        }
        else
        {
            EXPECT_EQ (run.output, "");
        }
    }
}
