#pragma once

#include <atomic>
#include <optional>
#include <utility>

namespace sv
{

/** An instance's wish to share its oversampling choice: posted by the audio thread when
    the host changes an instance's choice with "osGlobal" on, taken by the link on the
    message thread, which alone writes the shared record (OsGlobalChoice). Holds the
    latest wish only. Lock-free. */
class OsGlobalRequest
{
public:
    /** Replaces any wish not yet taken with this pair (live 0..4, render 0..7, clamped
        by the caller). Any thread; no allocation, no lock. */
    void post (int live, int render) noexcept;

    /** The wish posted since the last take, if any, as (live, render). Message thread. */
    std::optional<std::pair<int, int>> take() noexcept;

    /** The process's one mailbox. Any thread. */
    static OsGlobalRequest& instance() noexcept;

private:
    static constexpr int renderChoices = 8;
    std::atomic<int> pending { 0 }; // 0: none; else 1 + live * renderChoices + render
};

} // namespace sv
