#pragma once

#include "AssistEngine.h"

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace sv
{

/** One assist analysis on a thread of its own, so that the message thread never waits
    for it: the owner starts it, asks isDone() on its ticks and takes the verdict once it
    is in. abandon() raises the stop flag the work was given, which the work looks at often
    enough to end within a fraction of a millisecond of CPU time; the owner then keeps the
    object until isDone() and drops it. Destroying one that is not done abandons it and
    joins its thread; one that is done has nothing left to do but end, so its thread is
    let go without waiting for the scheduler to run it once more. Owner's thread only,
    except for the work itself. */
class AnalysisThread
{
public:
    struct Verdict
    {
        std::optional<AssistEngine::Result> proposal; // none when the pass failed
        juce::String failure;                          // why it failed, for the page and the log
    };

    /** The work: runs once, on the new thread; must return soon after stop turns true.
        It owns what it reads. */
    using Work = std::function<Verdict (const std::atomic<bool>& stop)>;

    /** Starts the work; throws std::system_error when no thread can be had. */
    explicit AnalysisThread (Work);

    ~AnalysisThread();

    /** Asks the work to stop; returns at once. Its verdict is then of no use. */
    void abandon() noexcept { stop.store (true, std::memory_order_relaxed); }

    /** True once the verdict is in. */
    [[nodiscard]] bool isDone() const noexcept { return done.load (std::memory_order_acquire); }

    /** Blocks until the verdict is in: for callers without a message loop. */
    void wait();

    /** The verdict; only once isDone(). */
    Verdict take();

private:
    std::atomic<bool> stop { false }, done { false };
    Verdict verdict;
    std::thread thread; // last, so that it starts after everything it uses
};

} // namespace sv
