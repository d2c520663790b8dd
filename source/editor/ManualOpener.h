#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <iosfwd>
#include <optional>

namespace sv
{
/** Finds the installed user manual and hands it to the system's viewer. It is looked
    for in each folder in turn (the user's own copy first); a directory of that name
    does not count. Message thread. */
class ManualOpener
{
public:
    using Opener = std::function<void (const juce::File&)>;
    /** Whether there is a program to hand the manual to. */
    using ViewerCheck = std::function<bool()>;

    /** What a press on the manual button came to. */
    enum class Outcome
    {
        opened,
        missing,  // no manual in any folder
        noViewer  // a manual, but nothing to open it with
    };

    static constexpr const char* fileName = "Kelvane User Manual.pdf";
    static constexpr const char* viewerProgram = "xdg-open";
    /** Where the Debian package installs the manual. */
    static constexpr const char* packagedFolder = "/usr/share/doc/kelvane";

    ManualOpener (juce::Array<juce::File> folders, Opener open, std::ostream& diagnostics,
                  ViewerCheck hasViewer = [] { return true; });

    /** The user's and the package's documentation folders, the desktop's opener
        (xdg-open, found on PATH) and stderr. */
    static ManualOpener forThisSystem();

    /** Whether an executable of that name is on PATH. */
    static bool isOnPath (const juce::String& program);

    /** The two folders, in search order: the framework's user application data folder
        followed by "Application Support/SOLVARIN/Documentation", where scripts/install.sh
        puts the manual, then the package's folder. */
    static juce::Array<juce::File> documentationFolders();

    /** The first folder's manual that exists as a file. */
    std::optional<juce::File> find() const;

    /** Opens the manual, or writes the line that says why it cannot. */
    Outcome open() const;

private:
    juce::Array<juce::File> folders;
    Opener openFile;
    ViewerCheck viewerExists;
    std::ostream& diagnostics;
};
} // namespace sv
