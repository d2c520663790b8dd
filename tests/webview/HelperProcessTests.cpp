/*
 * Checks how HelperProcess::programFor chooses the helper's path for a binary at usr/bin/Kelvane.
 * It takes the copy beside the binary whenever that exists, takes libexec/kelvane only when that
 * copy alone exists, and falls back to the path beside the binary when neither exists. Each case
 * builds its own throwaway folder tree.
 */
#include "webview/HelperProcess.h"

#include <gtest/gtest.h>

namespace
{
/** A folder laid out as an install: usr/bin/Kelvane, and the helper wherever a case puts it. */
struct InstallLayout
{
    // Only the unique path is used; place builds the tree under it, and the destructor removes it
    // with deleteRecursively because it ends up as a directory.
    juce::TemporaryFile root;
    juce::File usr = root.getFile().getChildFile ("usr");
    juce::File binary = usr.getChildFile ("bin/Kelvane");
    juce::File beside = usr.getChildFile ("bin/kelvane-webview");
    juce::File inLibexec = usr.getChildFile ("libexec/kelvane/kelvane-webview");

    ~InstallLayout() { root.getFile().deleteRecursively(); }

    // Creates the parent folders and then an empty file. A failed ASSERT_TRUE here returns only
    // from place, not from the calling test.
    static void place (const juce::File& file) { ASSERT_TRUE (file.getParentDirectory().createDirectory() && file.create()); }
};
} // namespace

TEST (HelperProcess, FindsItsHelperBesideTheBinaryElseInTheSystemsLibexecFolder)
{
    struct Case { const char* name; bool besideExists, libexecExists, expectLibexec; };
    for (const auto& c : { Case { "user copy: beside the binary", true, false, false },
                           Case { "package: /usr/libexec/kelvane", false, true, true },
                           Case { "both: the one beside wins", true, true, false },
                           Case { "neither: the one beside, for the message", false, false, false } })
    {
        SCOPED_TRACE (c.name);
        // A fresh layout per case keeps files placed by one case from leaking into the next.
        const InstallLayout layout;
        InstallLayout::place (layout.binary);
        if (c.besideExists)
            InstallLayout::place (layout.beside);
        if (c.libexecExists)
            InstallLayout::place (layout.inLibexec);

        EXPECT_EQ (sv::HelperProcess::programFor (layout.binary).getFullPathName(),
                   (c.expectLibexec ? layout.inLibexec : layout.beside).getFullPathName());
    }
}
