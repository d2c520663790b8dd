#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace sv
{
/** One span of the level history, linear: the largest sample magnitude going into the
    compressor (after the input gain) and coming out of it, and the smallest gain the
    kernel applied. */
struct LevelFrame
{
    float inPeak = 0.0f, outPeak = 0.0f, gain = 1.0f;
};

/** The level history on its way from the audio thread (the one producer) to the
    editor's timer (the one consumer). push() never waits, locks or allocates: on a full
    ring the newest frame is dropped. The consumer drains often enough that this happens
    only while no editor drains. */
class LevelHistoryRing
{
public:
    /** Ten seconds of 10 ms frames; a power of two, so the indices may wrap. */
    static constexpr std::uint32_t capacity = 1024;

    /** Producer only. False when the ring was full and the frame dropped. */
    bool push (const LevelFrame& frame) noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        if (write - readIndex.load (std::memory_order_acquire) == capacity)
            return false;
        slots[write % capacity] = frame;
        writeIndex.store (write + 1, std::memory_order_release);
        return true;
    }

    /** Consumer only: hands every frame pushed since the last drain to take, oldest
        first, and frees their slots. Returns how many there were. */
    template <typename Take>
    int drain (Take&& take)
    {
        const auto read = readIndex.load (std::memory_order_relaxed);
        const auto write = writeIndex.load (std::memory_order_acquire);
        for (auto i = read; i != write; ++i)
            take (slots[i % capacity]);
        readIndex.store (write, std::memory_order_release);
        return (int) (write - read);
    }

private:
    std::array<LevelFrame, capacity> slots {};
    // Each written by one side only; apart, so the two sides do not share a cache line.
    alignas (64) std::atomic<std::uint32_t> writeIndex { 0 };
    alignas (64) std::atomic<std::uint32_t> readIndex { 0 };
};
} // namespace sv
