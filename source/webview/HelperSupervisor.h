#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <optional>

namespace sv
{
/** Decides whether the web view helper is started again after a run ends, and when it
    is not, says why in words a user can act on. A helper that cannot be started, that
    ends before its window is up, or that dies deathLimit times within deathWindowMs is
    given up on; one that dies once in a while is started again. Holds no process
    itself. Message thread. */
class HelperSupervisor
{
public:
    static constexpr int deathLimit = 3;
    static constexpr double deathWindowMs = 10000.0;

    /** Why the view is given up on: first what went wrong, then what to do. */
    struct Failure
    {
        juce::String what, remedy;

        /** The one line written to standard error. */
        juce::String line() const;
    };

    explicit HelperSupervisor (juce::File program);

    /** The helper this supervisor starts. */
    const juce::File& getProgram() const noexcept { return program; }

    /** A run is being started. */
    void starting() noexcept { upInThisRun = false; }

    /** The running helper has its window up. */
    void up() noexcept { upInThisRun = true; }

    /** The helper could not be started; spawnError is the errno. Always gives up. */
    Failure cannotStart (int spawnError) const;

    /** The running helper ended. waitStatus: as waitpid reports it; errorOutput: the end
        of its standard error; nowMs: a steady clock in milliseconds. Returns nothing
        when another run should start, else why not. */
    std::optional<Failure> ended (int waitStatus, const juce::String& errorOutput, double nowMs);

private:
    const juce::File program;
    bool upInThisRun = false;
    std::deque<double> deathTimesMs;

    Failure endedEarly (int waitStatus, const juce::String& errorOutput) const;
    static juce::String describe (int waitStatus);
};
} // namespace sv
