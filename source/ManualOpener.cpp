/*
 * Looks for the manual by trying each search folder in order for the fixed file name, and passes
 * the first existing file to the injected opener. If none is found, it writes one diagnostic line
 * instead. forThisSystem wires in the two documentation folders, the framework's document opener
 * and stderr.
 */
#include "ManualOpener.h"

#include <iostream>

namespace sv
{
ManualOpener::ManualOpener (juce::Array<juce::File> searchFolders, Opener open, std::ostream& diagnosticStream)
    : folders (std::move (searchFolders)), openFile (std::move (open)), diagnostics (diagnosticStream)
{
}

ManualOpener ManualOpener::forThisSystem()
{
    return { documentationFolders(),
             [] (const juce::File& manual) { juce::Process::openDocument (manual.getFullPathName(), {}); },
             std::cerr };
}

juce::Array<juce::File> ManualOpener::documentationFolders()
{
    juce::Array<juce::File> result;
    // The common folder comes first, so a system-wide install wins over a per-user one.
    for (const auto location : { juce::File::commonApplicationDataDirectory, juce::File::userApplicationDataDirectory })
        result.add (juce::File::getSpecialLocation (location)
                        .getChildFile ("Application Support")
                        .getChildFile ("SOLVARIN")
                        .getChildFile ("Documentation"));
    return result;
}

std::optional<juce::File> ManualOpener::find() const
{
    for (const auto& folder : folders)
    {
        const auto candidate = folder.getChildFile (fileName);
        // A directory with the manual's name fails this check, so the search moves on to the next
        // folder.
        if (candidate.existsAsFile())
            return candidate;
    }
    return std::nullopt;
}

void ManualOpener::open() const
{
    const auto manual = find();
    if (! manual)
    {
        diagnostics << "SOLVARIN: no local manual found (" << fileName << ")" << std::endl;
        return;
    }

    // A file removed since find() returned is not handed to the opener.
    if (manual->existsAsFile())
        openFile (*manual);
}
} // namespace sv
