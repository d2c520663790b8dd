#pragma once

#include <filesystem>
#include <thread>

/** The threads this process has now, as the kernel lists them (Linux). A thread is
    started and joined once first: ThreadSanitizer starts a thread of its own with the
    process's first new thread, which would otherwise count as one of ours. */
inline int runningThreads()
{
    static const bool sanitizerThreadsStarted = []
    {
        std::thread ([] {}).join();
        return true;
    }();
    (void) sanitizerThreadsStarted;

    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;
    return count;
}
