/*
 * Searches the folders in order for the manual, checks that a viewer exists and then calls the
 * opener. Each failure writes one line to the diagnostic stream and returns its Outcome.
 * forThisSystem supplies the real folders, the framework's document opener and a PATH search for
 * the viewer; the constructor accepts any others.
 */
#include "ManualOpener.h"

#include <iostream>
#include <unistd.h>

namespace sv
{
ManualOpener::ManualOpener (juce::Array<juce::File> searchFolders, Opener open, std::ostream& diagnosticStream,
                            ViewerCheck hasViewer)
    : folders (std::move (searchFolders)), openFile (std::move (open)), viewerExists (std::move (hasViewer)),
      diagnostics (diagnosticStream)
{
}

ManualOpener ManualOpener::forThisSystem()
{
    // The framework starts the opener through a shell and reports success even when
    // none exists, so look for it first.
    return { documentationFolders(),
             [] (const juce::File& manual) { juce::Process::openDocument (manual.getFullPathName(), {}); },
             std::cerr,
             [] { return isOnPath (viewerProgram); } };
}

bool ManualOpener::isOnPath (const juce::String& program)
{
    // PATH is split on ':'; when it is unset there are no folders and the result is false.
    for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
    {
        const auto candidate = juce::File::createFileWithoutCheckingPath (folder).getChildFile (program);
        // Relative PATH entries are skipped; the candidate must be a file that access reports as
        // executable.
        if (folder.startsWithChar ('/') && candidate.existsAsFile()
            && ::access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return true;
    }
    return false;
}

juce::Array<juce::File> ManualOpener::documentationFolders()
{
    return { juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                 .getChildFile ("Application Support")
                 .getChildFile ("SOLVARIN")
                 .getChildFile ("Documentation"),
             juce::File (packagedFolder) };
}

std::optional<juce::File> ManualOpener::find() const
{
    for (const auto& folder : folders)
    {
        const auto candidate = folder.getChildFile (fileName);
        // existsAsFile rejects a directory of that name, and the first folder that holds the file
        // wins.
        if (candidate.existsAsFile())
            return candidate;
    }
    return std::nullopt;
}

ManualOpener::Outcome ManualOpener::open() const
{
    const auto manual = find();
    if (! manual)
    {
        diagnostics << "SOLVARIN: no local manual found (" << fileName << ")" << std::endl;
        return Outcome::missing;
    }

    // The manual is looked for first, so with neither a manual nor a viewer the outcome is
    // missing.
    if (! viewerExists())
    {
        diagnostics << "SOLVARIN: no program to open the manual with (" << viewerProgram << ")" << std::endl;
        return Outcome::noViewer;
    }

    // opened only means the file was handed to the opener; nothing it reports is checked.
    openFile (*manual);
    return Outcome::opened;
}
} // namespace sv
