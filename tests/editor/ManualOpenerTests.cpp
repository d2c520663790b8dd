/*
 * Checks how sv::ManualOpener finds and hands over the manual. It walks a list of folders in order
 * and skips anything at the manual's path that is a directory. It passes the first real file to an
 * injected open callback, and otherwise writes a one-line reason to a diagnostics stream. Each
 * case gets a fresh ManualFolders tree, so files from one case never reach the next. Further tests
 * pin the default folder list and the PATH lookup that decides whether a viewer exists.
 */
#include "editor/ManualOpener.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
struct ManualFolders
{
    // Declared before the two folders because their initialisers read it; only its path is used,
    // and creating the subfolders makes it a directory.
    juce::TemporaryFile root;
    juce::File systemWide = root.getFile().getChildFile ("system");
    juce::File user = root.getFile().getChildFile ("user");

    ManualFolders()
    {
        systemWide.createDirectory();
        user.createDirectory();
    }
    // Removes the whole tree, including any manuals or directories the cases put inside it.
    ~ManualFolders() { root.getFile().deleteRecursively(); }

    // The exact path the opener probes in a folder, so tests can plant a file or a directory
    // there.
    juce::File manualIn (const juce::File& folder) const { return folder.getChildFile (sv::ManualOpener::fileName); }
};
} // namespace

TEST (ManualOpener, SearchesTheSystemWideFolderFirstAndSkipsDirectories)
{
    // What to plant at the manual's path in one folder: nothing, a file, or a directory with the
    // manual's name.
    enum Kind { none, file, directory };
    const struct
    {
        const char* name;
        Kind inSystem, inUser;
        // Which folder's path the callback must receive; when 0, each open call must log one line
        // instead.
        int opened; // 0: none, 1: system-wide, 2: user
    } cases[] = {
        { "both present", file, file, 1 },
        { "only the user's", none, file, 2 },
        { "only the system-wide", file, none, 1 },
        { "a directory named like it", directory, file, 2 },
        { "neither", none, none, 0 },
        { "only directories", directory, directory, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ManualFolders folders;
        // A file case writes a few bytes; the opener is only expected to need the path to be a
        // regular file.
        const auto make = [&] (Kind kind, const juce::File& folder)
        {
            if (kind == file)
                folders.manualIn (folder).replaceWithText ("%PDF-1.4");
            if (kind == directory)
                folders.manualIn (folder).createDirectory();
        };
        make (c.inSystem, folders.systemWide);
        make (c.inUser, folders.user);

        std::vector<juce::File> opened;
        std::ostringstream diagnostics;
        // The folders are given in search order. The callback only records, so no viewer starts.
        const sv::ManualOpener opener ({ folders.systemWide, folders.user },
                                       [&] (const juce::File& f) { opened.push_back (f); }, diagnostics);
        opener.open();
        // Each call searches again, so two calls give two hand-overs, or two diagnostic lines when
        // nothing is found.
        opener.open(); // a second press hands it over again

        if (c.opened == 0)
        {
            EXPECT_TRUE (opened.empty());
            EXPECT_EQ (diagnostics.str(), "SOLVARIN: no local manual found (Kelvane User Manual.pdf)\n"
                                          "SOLVARIN: no local manual found (Kelvane User Manual.pdf)\n");
        }
        else
        {
            // For example, "a directory named like it" has a directory in system and a file in
            // user, so it expects the user path.
            const auto expected = folders.manualIn (c.opened == 1 ? folders.systemWide : folders.user);
            ASSERT_EQ (opened.size(), 2u);
            EXPECT_EQ (opened[0], expected);
            EXPECT_EQ (opened[1], expected);
            EXPECT_EQ (diagnostics.str(), "");
        }
    }
}

TEST (ManualOpener, LooksInTheUsersFolderThenThePackagesFolder)
{
    const auto folders = sv::ManualOpener::documentationFolders();
    ASSERT_EQ (folders.size(), 2);
    EXPECT_EQ (folders[0].getFullPathName(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName()
                   + "/Application Support/SOLVARIN/Documentation");
    EXPECT_EQ (folders[1].getFullPathName(), "/usr/share/doc/kelvane");
}

TEST (ManualOpener, SaysWhyItCouldNotOpenTheManual)
{
    ManualFolders folders;
    // manual says whether the file exists; viewer is what the injected viewer check returns.
    struct Case { const char* name; bool manual, viewer; sv::ManualOpener::Outcome outcome; const char* note; };
    const Case cases[] = {
        { "no manual", false, true, sv::ManualOpener::Outcome::missing, "SOLVARIN: no local manual found (Kelvane User Manual.pdf)\n" },
        { "no viewer", true, false, sv::ManualOpener::Outcome::noViewer, "SOLVARIN: no program to open the manual with (xdg-open)\n" },
        { "both", true, true, sv::ManualOpener::Outcome::opened, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The folders outlive the loop, so a manual left by the previous case is removed first.
        folders.manualIn (folders.user).deleteFile();
        if (c.manual)
        {
            ASSERT_TRUE (folders.manualIn (folders.user).replaceWithText ("%PDF-1.4"));
        }
        int opened = 0;
        std::ostringstream diagnostics;
        const sv::ManualOpener opener ({ folders.user }, [&] (const juce::File&) { ++opened; }, diagnostics,
                                       [&] { return c.viewer; });
        EXPECT_EQ (opener.open(), c.outcome);
        // The callback may run only when the outcome is opened; in both failure cases it must stay
        // untouched.
        EXPECT_EQ (opened, c.outcome == sv::ManualOpener::Outcome::opened ? 1 : 0);
        EXPECT_EQ (diagnostics.str(), c.note);
    }
}

TEST (ManualOpener, FindsProgramsOnPathOnly)
{
    // sh is expected on PATH on any POSIX system, and the made-up name is not.
    EXPECT_TRUE (sv::ManualOpener::isOnPath ("sh"));
    EXPECT_FALSE (sv::ManualOpener::isOnPath ("kelvane-no-such-viewer"));
}
