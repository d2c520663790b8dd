#include "PartialFile.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace render
{
namespace
{
// Read by the signal handler, which may only call async-signal-safe functions.
char pendingPath[4096] = {};

extern "C" void removePendingAndExit (int signalNumber)
{
    if (pendingPath[0] != '\0')
        unlink (pendingPath);
    _exit (128 + signalNumber);
}
} // namespace

PartialFile::PartialFile (const juce::File& target) : temporary (target, juce::TemporaryFile::useHiddenFile)
{
    const auto path = temporary.getFile().getFullPathName().toStdString();
    if (path.size() < sizeof (pendingPath))
        std::memcpy (pendingPath, path.c_str(), path.size() + 1);
    for (int s : { SIGINT, SIGTERM, SIGHUP })
        std::signal (s, removePendingAndExit);
}

PartialFile::~PartialFile()
{
    pendingPath[0] = '\0';
    for (int s : { SIGINT, SIGTERM, SIGHUP })
        std::signal (s, SIG_DFL);
}

bool PartialFile::commit()
{
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace render
