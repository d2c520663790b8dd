#pragma once

#include "AnalysisThread.h"
#include "AssistEngine.h"
#include "AssistRecorder.h"
#include "AssistReport.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VcaProcessor;

namespace sv
{

/** Runs the assist's listening pass for an editor: starts and cancels it and, on each
    editor tick, decides whether it is over and checks the recording; the analysis then
    runs on a thread the pass owns (AnalysisThread), and a later tick tells the page.
    The processor's AssistRecorder holds the recording and the listening state, so a pass
    still listening outlives the editor that started it; an analysis does not. A pass
    takes the recording's memory when it starts and hands it to the analysis, which
    frees it when done. A cancel or a restart abandons an analysis without waiting
    (later ticks let its thread go once it has stopped), and destroying the pass
    abandons it and joins its thread; an abandoned result never reaches the page. A
    failed pass tells the page and the log why. Message thread only.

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

    /** Abandons an analysis still running. */
    ~AssistPass();

    /** Starts a pass, or restarts a running one from nothing. tempoBpm: the host's tempo
        when it reports one; nowMs: the millisecond high-resolution counter. */
    void start (std::optional<double> tempoBpm, double nowMs);

    /** Stops recording or abandons the analysis and returns to idle; nothing reaches
        the page or the log. */
    void cancel();

    /** One editor tick, which never waits: ends the listening once enough audio is in or
        the deadline has passed and hands the recording to the analysis; reports the
        analysis once it is done. vuRefDb: dBFS of the sine peak that reads 0 VU.
        Returns the proposal on the tick that reports one (the editor needs only the page call). */
    std::optional<AssistEngine::Result> poll (double nowMs, double vuRefDb);

    /** True from the tick that hands the recording over until the tick that reports. */
    [[nodiscard]] bool isAnalysing() const noexcept { return analysis != nullptr; }

    /** Blocks until a running analysis is done, so that the next poll() reports it: for
        callers without a message loop (the command line, tests). */
    void awaitAnalysis();

    /** The recording's limits: a sample at clipLimit or beyond, less than minimumSec of
        audio or an average level under quietDb fails the pass. */
    static constexpr float clipLimit = 0.999f;
    static constexpr double minimumSec = 1.0, quietDb = -50.0;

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
    int analysedDepth = 1; // the depth the running analysis aims at
    // Last, so that they are abandoned and joined before anything they were given goes.
    std::vector<std::unique_ptr<AnalysisThread>> abandoned; // stopping; dropped once done
    std::unique_ptr<AnalysisThread> analysis;

    void abandonAnalysis();
    void analyse (AssistRecorder::Recording, double vuRefDb);
    std::optional<AssistEngine::Result> report (AnalysisThread::Verdict);
    void fail (const juce::String& reason);
};

} // namespace sv
