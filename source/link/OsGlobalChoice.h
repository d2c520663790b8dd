#pragma once

#include <atomic>

namespace sv
{

/** The live and render oversampling indices shared by every instance in the process that
    has "osGlobal" on, and a count of their changes. Written only by the link
    (OsGlobalLink) on the message thread; the audio thread reads it and posts its own
    choices to OsGlobalRequest. Lock-free. */
struct OsGlobalChoice
{
    std::atomic<int> live { 2 };
    std::atomic<int> render { 4 };
    std::atomic<int> changeCount { 0 };

    /** The process's one record. Any thread. */
    static OsGlobalChoice& instance() noexcept;
};

} // namespace sv
