#include "PartialFile.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace render
{
namespace
{
// One slot per render that can be running; the signal handler reads them, so it may only
// call async-signal-safe functions and the slots are plain memory guarded by lock-free flags.
constexpr int slotCount = 64;
constexpr size_t longestPath = 4096;
char pendingPaths[slotCount][longestPath] = {};
std::atomic<bool> slotTaken[slotCount] = {};
std::atomic<bool> slotReady[slotCount] = {};
static_assert (std::atomic<bool>::is_always_lock_free);

constexpr int handledSignals[] = { SIGINT, SIGTERM, SIGHUP };

extern "C" void removePendingAndExit (int signalNumber);

extern "C" void removePendingAndExit (int signalNumber)
{
    bool removed = false;
    for (int i = 0; i < slotCount; ++i)
        if (slotReady[i].load())
        {
            unlink (pendingPaths[i]);
            removed = true;
        }
    if (removed)
        _exit (128 + signalNumber);
    // Nothing half-written: end as the signal would have ended the process anyway.
    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}

void installHandlersOnce()
{
    static const bool installed = [] {
        for (int s : handledSignals)
            std::signal (s, removePendingAndExit);
        return true;
    }();
    (void) installed;
}
} // namespace

PartialFile::PartialFile (const juce::File& target) : temporary (target, juce::TemporaryFile::useHiddenFile)
{
    installHandlersOnce();
    const auto path = temporary.getFile().getFullPathName().toStdString();
    if (path.size() >= longestPath)
        return;
    for (int i = 0; i < slotCount && slot < 0; ++i)
        if (! slotTaken[i].exchange (true))
            slot = i;
    if (slot < 0)
        return;
    std::memcpy (pendingPaths[slot], path.c_str(), path.size() + 1);
    slotReady[slot].store (true);
}

PartialFile::~PartialFile()
{
    if (slot < 0)
        return;
    slotReady[slot].store (false);
    slotTaken[slot].store (false);
}

bool PartialFile::commit()
{
    return temporary.overwriteTargetFileWithTemporary();
}

} // namespace render
