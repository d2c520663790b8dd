/*
 * Posting threads and the one writer thread share the deque, its byte count and the stopping and
 * failed flags under one mutex, and the condition variable wakes the writer after each queued post
 * and on destruction. The writer takes frames from the front, sends each with the lock released,
 * and after a failed send empties the queue and drops every later post.
 */
#include "FrameWriter.h"
#include "FrameCodec.h"

namespace sv
{
// The thread is the last member, so run starts only after the queue, counters and flags it reads
// are initialised.
FrameWriter::FrameWriter (int socketFd) : fd (socketFd), thread ([this] { run(); }) {}

FrameWriter::~FrameWriter()
{
    {
        std::lock_guard<std::mutex> guard (lock);
        // Set under the lock, so the writer cannot miss it between testing its wait predicate and
        // sleeping.
        stopping = true;
    }
    wake.notify_one();
    thread.join();
}

void FrameWriter::post (std::string frame) { enqueue (std::move (frame), false, 0); }

void FrameWriter::postLatest (std::string frame, std::uint32_t key) { enqueue (std::move (frame), true, key); }

void FrameWriter::enqueue (std::string frame, bool replaceable, std::uint32_t key)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        if (failed || stopping)
            return;

        if (replaceable)
        {
            // Only a waiting replaceable frame of the same key with nothing queued behind
            // it may be replaced; otherwise the newer one would jump ahead of other frames.
            if (! waiting.empty() && waiting.back().replaceable && waiting.back().key == key)
            {
                waitingBytes -= waiting.back().bytes.size();
                waiting.pop_back();
            }
        }

        // A frame over the cap is dropped whole; a replaced frame's bytes were subtracted first,
        // so a replacement is counted only once.
        if (waitingBytes + frame.size() > maxWaitingBytes)
            return;

        waitingBytes += frame.size();
        waiting.push_back ({ std::move (frame), replaceable, key });
    }
    wake.notify_one();
}

void FrameWriter::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        wake.wait (guard, [this] { return stopping || ! waiting.empty(); });
        // Stopping is tested before the queue, so frames still waiting are dropped rather than
        // sent.
        if (stopping)
            return;

        auto entry = std::move (waiting.front());
        waiting.pop_front();
        waitingBytes -= entry.bytes.size();

        // Sent unlocked so that posters never wait on a blocked socket.
        guard.unlock();
        const bool written = frames::sendAll (fd, entry.bytes);
        guard.lock();

        if (! written)
        {
            failed = true;
            waiting.clear();
            waitingBytes = 0;
        }
    }
}
} // namespace sv
