#pragma once

#include "LevelHistoryRing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace sv
{
/** The newest level frames, for readers that only look (the LV2 host's picture in its
    mixer strip), beside the editor's LevelHistoryRing and independent of it: nothing is
    taken out, so a reader never steals frames from the editor, and one that stops
    reading holds nothing up. The audio thread (the one writer) overwrites the oldest
    frame; a reader copies the newest ones and keeps only those the writer cannot have
    overwritten while it copied. Each value is an atomic of its own, so a frame being
    overwritten is never a data race, only a frame to leave out. */
class RecentLevelFrames
{
public:
    /** About five seconds of 10 ms frames; a power of two, so the count may wrap. */
    static constexpr std::uint32_t capacity = 512;

    /** Writer only (the audio thread): never waits, locks or allocates. */
    void push (const LevelFrame& frame) noexcept
    {
        const auto index = written.load (std::memory_order_relaxed);
        // A reader that sees any of the stores below then sees count() >= index too.
        std::atomic_thread_fence (std::memory_order_release);
        auto& slot = slots[index % capacity];
        slot.inPeak.store (frame.inPeak, std::memory_order_relaxed);
        slot.outPeak.store (frame.outPeak, std::memory_order_relaxed);
        slot.gain.store (frame.gain, std::memory_order_relaxed);
        written.store (index + 1, std::memory_order_release);
    }

    /** How many frames were ever pushed (modulo 2^32): the newest frame's number plus one. */
    std::uint32_t count() const noexcept { return written.load (std::memory_order_acquire); }

    /** Any thread: copies the frames numbered [end - wanted, end) into out[0, wanted),
        oldest first, where end <= count(); at most the newest capacity of them, into the
        end of out. Returns how many of the newest are intact: those before them may have
        been overwritten while they were copied, and are to be ignored. */
    int copy (std::uint32_t end, LevelFrame* out, int wanted) const noexcept
    {
        const auto n = (std::uint32_t) std::clamp (wanted, 0, (int) capacity);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const auto& slot = slots[(end - n + i) % capacity];
            out[wanted - (int) n + (int) i] = { slot.inPeak.load (std::memory_order_relaxed),
                                                slot.outPeak.load (std::memory_order_relaxed),
                                                slot.gain.load (std::memory_order_relaxed) };
        }
        // A frame numbered j is intact unless the writer has begun frame j + capacity in
        // its slot, which it may have once count() reaches j + capacity.
        std::atomic_thread_fence (std::memory_order_acquire);
        const auto sinceFirst = written.load (std::memory_order_relaxed) - (end - n);
        const auto lost = sinceFirst >= capacity ? sinceFirst - capacity + 1 : 0u;
        return (int) (lost >= n ? 0 : n - lost);
    }

private:
    struct Slot
    {
        std::atomic<float> inPeak { 0.0f }, outPeak { 0.0f }, gain { 1.0f };
    };
    std::array<Slot, capacity> slots {};
    alignas (64) std::atomic<std::uint32_t> written { 0 };
};
} // namespace sv
