#pragma once

#include <filesystem>

/** The threads this process has now, as the kernel lists them (Linux). */
inline int runningThreads()
{
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator ("/proc/self/task"))
        ++count;
    return count;
}
