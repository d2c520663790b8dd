#pragma once

#include <juce_core/juce_core.h>

namespace render
{

/** The hidden file the output is written to before it is renamed into place. It is
    removed when the render fails, and also when the process is interrupted (Ctrl-C,
    SIGTERM, SIGHUP), so an unfinished render never leaves a file behind. Several may
    be open at once, one per render of a batch. */
class PartialFile
{
public:
    explicit PartialFile (const juce::File& target);
    ~PartialFile();

    const juce::File& getFile() const noexcept { return temporary.getFile(); }

    /** Moves the finished file over the target; false when that failed. */
    bool commit();

    PartialFile (const PartialFile&) = delete;
    PartialFile& operator= (const PartialFile&) = delete;

private:
    juce::TemporaryFile temporary;
    int slot = -1; // where the signal handler finds the path; -1 when none was free
};

} // namespace render
