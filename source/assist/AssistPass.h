#pragma once

#include "AssistEngine.h"
#include "AssistReport.h"

#include <functional>
#include <optional>

class VcaProcessor;

namespace sv
{

/** Runs the assist's listening pass for an editor: starts and cancels it and, on each
    editor tick, decides whether it is over, checks the recording, analyses it and tells
    the page. The processor owns the recording and the pass's state, so a pass outlives
    the editor that started it. Message thread only.

    The editor keeps one of these and calls it from its own members:
        startAssist()  -> start (AssistPass::tempoOf (processor.getPlayHead()), nowMs)
        cancelAssist() -> cancel()
        pollAssist()   -> poll (nowMs, vuRefDb())
    with nowMs from juce::Time::getMillisecondCounterHiRes(). */
class AssistPass
{
public:
    using TextSink = std::function<void (const juce::String&)>;

    /** evaluateScript receives each page call (to be evaluated without waiting for a
        result); writeLine each diagnostic line. */
    AssistPass (VcaProcessor&, TextSink evaluateScript, TextSink writeLine = AssistReport::writeToStandardError);

    /** Starts a pass, or restarts a running one from nothing. tempoBpm: the host's tempo
        when it reports one; nowMs: the millisecond high-resolution counter. */
    void start (std::optional<double> tempoBpm, double nowMs);

    /** Stops recording and returns to idle; nothing reaches the page or the log. */
    void cancel();

    /** One editor tick: does nothing unless listening; ends the pass once enough audio
        is in or the deadline has passed. vuRefDb: dBFS of the sine peak that reads 0 VU.
        Returns the proposal on the tick that reports one (the editor needs only the page call). */
    std::optional<AssistEngine::Result> poll (double nowMs, double vuRefDb);

    struct Lengths
    {
        double listenSec, deadlineSec;
    };

    /** 32 beats at the host tempo (4 to 12 s; 10 s without a tempo) and the time to wait for them. */
    static Lengths lengthsFor (std::optional<double> tempoBpm) noexcept;

    /** The tempo the play head reports, if there is a play head and it knows one. */
    static std::optional<double> tempoOf (juce::AudioPlayHead*);

private:
    VcaProcessor& processor;
    TextSink evaluateScript, writeLine;

    /** The recording's checks and the analysis; nothing when the pass must fail. */
    std::optional<AssistEngine::Result> finish (int written, double vuRefDb);
    void fail();
};

} // namespace sv
