#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace sv
{
/** Writes encoded frames to a socket on a thread of its own, so that a slow or stalled
    reader never holds up the caller: posting only takes a short lock and copies the
    bytes. A frame posted with postLatest replaces an earlier postLatest frame that has
    not started to go out yet; it still leaves after everything posted before it. */
class FrameWriter
{
public:
    /** Starts writing to fd (which stays owned by the caller). */
    explicit FrameWriter (int fd);
    /** Stops after the frame in progress; frames still waiting are dropped. */
    ~FrameWriter();

    /** Queues a frame to be written in order. Dropped once too much is waiting. */
    void post (std::string frame);
    /** Queues a frame that a newer postLatest frame with the same key may replace while it waits. */
    void postLatest (std::string frame, std::uint32_t key = 0);

    /** Bytes that may wait before new frames are dropped (a helper that stopped reading). */
    static constexpr std::size_t maxWaitingBytes = 32u * 1024u * 1024u;

private:
    struct Entry
    {
        std::string bytes;
        bool replaceable = false;
        std::uint32_t key = 0;
    };

    const int fd;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<Entry> waiting;
    std::size_t waitingBytes = 0;
    bool stopping = false, failed = false;
    std::thread thread;

    void enqueue (std::string frame, bool replaceable, std::uint32_t key);
    void run();
};
} // namespace sv
