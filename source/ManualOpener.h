#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <iosfwd>
#include <optional>

namespace sv
{
/** Finds the installed user manual and hands it to the system's viewer. It is looked
    for in each folder in turn (the system-wide one first); a directory of that name
    does not count. Message thread. */
class ManualOpener
{
public:
    using Opener = std::function<void (const juce::File&)>;

    static constexpr const char* fileName = "Kelvane User Manual.pdf";

    ManualOpener (juce::Array<juce::File> folders, Opener open, std::ostream& diagnostics);

    /** The system-wide and the user's documentation folders, the system's PDF viewer and stderr. */
    static ManualOpener forThisSystem();

    /** The two folders, in search order: the framework's common and user application data
        folders, each followed by "Application Support/SOLVARIN/Documentation". */
    static juce::Array<juce::File> documentationFolders();

    /** The first folder's manual that exists as a file. */
    std::optional<juce::File> find() const;

    /** Opens the manual, or writes the "no local manual found" line. */
    void open() const;

private:
    juce::Array<juce::File> folders;
    Opener openFile;
    std::ostream& diagnostics;
};
} // namespace sv
