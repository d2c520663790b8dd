/*
 * Drives the assist's listening pass through the processor's AssistRecorder. start() sets the pass
 * lengths and begins recording, and each poll() does one of three things: it drops abandoned
 * analyses that have finished, reports a running analysis once it is done, or decides whether
 * listening is over. When listening ends and the recording passes its checks, the recording moves
 * into an AnalysisThread running analyseRecording. fail() is the one exit for every failed pass:
 * it discards the recording, stops listening, and tells the page and the log.
 */
#include "AssistPass.h"
#include "PluginProcessor.h"
#include "editor/PageCalls.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace sv
{

AssistPass::AssistPass (VcaProcessor& p, TextSink evaluate, TextSink write)
    : processor (p), evaluateScript (std::move (evaluate)), writeLine (std::move (write))
{
}

AssistPass::Lengths AssistPass::lengthsFor (std::optional<double> tempoBpm) noexcept
{
    // 1920 is 32 beats times 60 s. At 120 BPM 1920 / 120 = 16 s, clamped to 12 s; at 240 BPM it
    // gives 8 s. With no tempo, or one of 1 BPM or less, it gives 10 s.
    const double sec = tempoBpm.has_value() && *tempoBpm > 1.0 ? std::clamp (1920.0 / *tempoBpm, 4.0, 12.0) : 10.0;
    const double listen = std::clamp (sec, 1.0, 18.0);
    // The deadline is twice the listening time, capped at 16 s and never shorter than the
    // listening time. At 240 BPM listen is 8 s and the deadline 16 s; at 480 BPM they are 4 s and
    // 8 s.
    return { listen, std::clamp (std::min (2.0 * sec, 16.0), listen, 18.0) };
}

std::optional<double> AssistPass::tempoOf (juce::AudioPlayHead* playHead)
{
    if (playHead != nullptr)
        if (const auto position = playHead->getPosition())
            if (const auto bpm = position->getBpm())
                return *bpm;
    return std::nullopt;
}

AssistPass::~AssistPass() = default;

void AssistPass::start (std::optional<double> tempoBpm, double nowMs)
{
    // An analysis still running owns its recording, so the new pass need not wait for it.
    abandonAnalysis();
    auto& recorder = processor.assistRecorder;
    const auto lengths = lengthsFor (tempoBpm);
    recorder.listenSec = lengths.listenSec;
    recorder.deadlineSec = lengths.deadlineSec;
    recorder.startMs = nowMs;
    // listening is raised before begin(), so that when begin() throws, fail() clears it again
    // along with the recording.
    recorder.listening = true;
    try
    {
        recorder.begin();
    }
    catch (const std::bad_alloc&)
    {
        fail (AssistReport::noMemoryReason);
    }
}

void AssistPass::cancel()
{
    abandonAnalysis();
    processor.assistRecorder.discard();
    processor.assistRecorder.listening = false;
}

void AssistPass::abandonAnalysis()
{
    if (analysis == nullptr)
        return;
    analysis->abandon();
    // An unfinished analysis is kept rather than destroyed, because its destructor would join the
    // thread and block the message thread.
    abandoned.push_back (std::move (analysis));
}

std::optional<AssistEngine::Result> AssistPass::poll (double nowMs, double vuRefDb)
{
    // Only finished ones are erased; their destructors detach their threads instead of waiting for
    // them.
    abandoned.erase (std::remove_if (abandoned.begin(), abandoned.end(), [] (const auto& a) { return a->isDone(); }),
                     abandoned.end());
    if (analysis != nullptr)
        return analysis->isDone() ? report (analysis->take()) : std::nullopt;

    auto& recorder = processor.assistRecorder;
    if (! recorder.listening)
        return std::nullopt;

    const int written = recorder.recordedSamples();
    const double rate = recorder.sampleRate();
    // Short of the listening length, the pass waits until the deadline. After the deadline, any
    // recording of at least minimumSec is accepted.
    if (written < (int) (recorder.listenSec * rate))
    {
        if ((nowMs - recorder.startMs) / 1000.0 < recorder.deadlineSec)
            return std::nullopt;
        if (written == 0)
        {
            fail (AssistReport::noAudioReason);
            return std::nullopt;
        }
        if (written < (int) (minimumSec * rate))
        {
            fail (AssistReport::tooShortReason (written / rate, minimumSec));
            return std::nullopt;
        }
    }

    // Listening ends before the recording is taken, so later ticks skip this whole path.
    recorder.listening = false;
    auto recording = recorder.takeRecording();
    const float peak = recorder.peak();
    if (peak >= clipLimit)
        fail (AssistReport::clippedReason (peak, clipLimit));
    else
        analyse (std::move (recording), vuRefDb);
    return std::nullopt;
}

void AssistPass::awaitAnalysis()
{
    if (analysis != nullptr)
        analysis->wait();
}

namespace
{
// The level check looks at the stop flag once a piece.
constexpr int piece = 1 << 16;

/** The analysis thread's work: the level check and the analysis of a recording the
    thread owns, so that nothing the processor does afterwards (a new pass, a
    prepareToPlay) can touch what is being analysed. */
AnalysisThread::Verdict analyseRecording (const AssistRecorder::Recording& recording, const AssistEngine::Settings& settings,
                                          const std::atomic<bool>& stop)
{
    try
    {
        const int count = (int) recording.mono.size();
        double sum = 0.0;
        // The stop flag is read once per piece of 65536 samples, which keeps an abandoned check
        // short.
        for (int start = 0; start < count && ! stop.load (std::memory_order_relaxed); start += piece)
            for (int i = start; i < std::min (start + piece, count); ++i)
                sum += recording.meanSquare[(size_t) i];

        // Loudness of the raw input over the whole pass, ungated: near silence is no programme.
        const double mean = sum / std::max (count, 1);
        // A mean of zero is all silence. Catching it here also keeps log10 away from zero.
        if (mean <= 0.0)
            return { std::nullopt, AssistReport::noAudioReason };
        // Example: a mean square of 1e-6 is -60 dB, below -50, so the pass fails as too quiet.
        if (10.0 * std::log10 (mean) < AssistPass::quietDb)
            return { std::nullopt, AssistReport::tooQuietReason (mean, AssistPass::quietDb) };

        const AssistEngine::Capture capture { recording.mono.data(), recording.meanSquare.data(), count,
                                              recording.sampleRate };
        if (auto proposal = AssistEngine::analyse (capture, settings, stop))
            return { std::move (proposal), {} };
    }
    catch (const std::bad_alloc&)
    {
    }
    // Also what an abandoned analysis returns; nobody reads it.
    return { std::nullopt, AssistReport::noMemoryReason };
}
} // namespace

void AssistPass::analyse (AssistRecorder::Recording recording, double vuRefDb)
{
    // The settings are read now, at handover, and copied into the work. Parameter changes made
    // during the analysis therefore do not reach it.
    const AssistEngine::Settings settings { processor.readSettings(), vuRefDb,
                                            (int) processor.apvts.getRawParameterValue ("assistDepth")->load() };
    // The depth is kept for the report lines, which are written on a later tick.
    analysedDepth = settings.depth;
    try
    {
        // Shared, so the work stays copyable without copying the recording; the memory
        // goes when the analysis's thread ends.
        analysis = std::make_unique<AnalysisThread> (
            [held = std::make_shared<const AssistRecorder::Recording> (std::move (recording)), settings] (
                const std::atomic<bool>& stop) { return analyseRecording (*held, settings, stop); });
    }
    catch (const std::exception&) // no thread or no memory for one
    {
        fail (AssistReport::noThreadReason);
    }
}

std::optional<AssistEngine::Result> AssistPass::report (AnalysisThread::Verdict verdict)
{
    // The analysis is done, so destroying it detaches its thread, and isAnalysing() turns false
    // before the page is told.
    analysis.reset();
    if (! verdict.proposal.has_value())
    {
        fail (verdict.failure);
        return std::nullopt;
    }

    const auto& result = *verdict.proposal;
    if (result.inputClamped)
        writeLine (AssistReport::clampedLine);
    if (result.offTarget)
        writeLine (AssistReport::outOfReachLine (result, analysedDepth));
    writeLine (AssistReport::perHitLine (result, analysedDepth));
    evaluateScript (PageCalls::assistResult (result));
    return result;
}

void AssistPass::fail (const juce::String& reason)
{
    // Failures can arrive while listening or after it, so both the recording and the listening
    // flag are cleared.
    processor.assistRecorder.discard();
    processor.assistRecorder.listening = false;
    evaluateScript (PageCalls::assistFailed (reason));
    writeLine (AssistReport::abortedLine);
    writeLine (AssistReport::reasonLine (reason));
}

} // namespace sv
