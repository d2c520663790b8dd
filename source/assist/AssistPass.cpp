#include "AssistPass.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace sv
{

AssistPass::AssistPass (VcaProcessor& p, TextSink evaluate, TextSink write)
    : processor (p), evaluateScript (std::move (evaluate)), writeLine (std::move (write))
{
}

AssistPass::Lengths AssistPass::lengthsFor (std::optional<double> tempoBpm) noexcept
{
    const double sec = tempoBpm.has_value() && *tempoBpm > 1.0 ? std::clamp (1920.0 / *tempoBpm, 4.0, 12.0) : 10.0;
    const double listen = std::clamp (sec, 1.0, 18.0);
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
    abandonAnalysis();
    // The new pass records over the old one's samples: no analysis may still be copying
    // them. One that is has been told to stop and ends within a piece of the copy.
    for (auto& a : abandoned)
        a->waitForInputRelease();
    auto& p = processor;
    // Disarmed while the pass is reset; the new pass number makes a block still being
    // captured drop its older position and peak.
    p.captureArmed.store (false, std::memory_order_release);
    const auto lengths = lengthsFor (tempoBpm);
    p.assistListenSec = lengths.listenSec;
    p.assistDeadlineSec = lengths.deadlineSec;
    p.captureWritePos.store (0, std::memory_order_relaxed);
    p.capturePeak.store (0.0f, std::memory_order_relaxed);
    p.capturePass.fetch_add (1, std::memory_order_release);
    p.assistStartMs = nowMs;
    p.assistState = 1;
    p.captureArmed.store (true, std::memory_order_release);
}

void AssistPass::cancel()
{
    abandonAnalysis();
    processor.captureArmed.store (false, std::memory_order_release);
    processor.assistState = 0;
}

void AssistPass::abandonAnalysis()
{
    if (analysis == nullptr)
        return;
    analysis->abandon();
    abandoned.push_back (std::move (analysis));
}

std::optional<AssistEngine::Result> AssistPass::poll (double nowMs, double vuRefDb)
{
    abandoned.erase (std::remove_if (abandoned.begin(), abandoned.end(), [] (const auto& a) { return a->isDone(); }),
                     abandoned.end());
    if (analysis != nullptr)
        return analysis->isDone() ? report (analysis->take()) : std::nullopt;

    auto& p = processor;
    if (p.assistState != 1)
        return std::nullopt;

    const int written = p.capturedSamples();
    if (written < (int) (p.assistListenSec * p.captureRate))
    {
        if ((nowMs - p.assistStartMs) / 1000.0 < p.assistDeadlineSec)
            return std::nullopt;
        if (written == 0)
        {
            fail (AssistReport::noAudioReason);
            return std::nullopt;
        }
        if (written < (int) (minimumSec * p.captureRate))
        {
            fail (AssistReport::tooShortReason (written / p.captureRate, minimumSec));
            return std::nullopt;
        }
    }

    p.captureArmed.store (false, std::memory_order_release);
    p.assistState = 0;
    const float peak = p.capturePeak.load (std::memory_order_relaxed);
    if (peak >= clipLimit)
        fail (AssistReport::clippedReason (peak, clipLimit));
    else
        analyse (std::min ((int) p.captureMono.size(), written), vuRefDb);
    return std::nullopt;
}

void AssistPass::awaitAnalysis()
{
    if (analysis != nullptr)
        analysis->wait();
}

namespace
{
// The copy and the level check look at the stop flag once a piece.
constexpr int piece = 1 << 16;

/** The analysis thread's work: the level check and the analysis, on a copy of the
    recording, so that nothing the processor does afterwards (a new pass, a
    prepareToPlay) can touch what is being analysed. */
AnalysisThread::Verdict analyseCopy (const VcaProcessor& p, int count, double rate, const AssistEngine::Settings& settings,
                                     const std::atomic<bool>& stop, std::atomic<bool>& recordingReleased)
{
    try
    {
        const auto size = (size_t) std::max (count, 1);
        const std::unique_ptr<float[]> mono (new float[size]), meanSquare (new float[size]);
        double sum = 0.0;
        for (int start = 0; start < count && ! stop.load (std::memory_order_relaxed); start += piece)
        {
            const int length = std::min (piece, count - start);
            std::copy_n (p.captureMono.data() + start, length, mono.get() + start);
            std::copy_n (p.captureMeanSquare.data() + start, length, meanSquare.get() + start);
            for (int i = start; i < start + length; ++i)
                sum += meanSquare[(size_t) i];
        }
        recordingReleased.store (true, std::memory_order_release);

        // Loudness of the raw input over the whole pass, ungated: near silence is no programme.
        const double mean = sum / std::max (count, 1);
        if (mean <= 0.0)
            return { std::nullopt, AssistReport::noAudioReason };
        if (10.0 * std::log10 (mean) < AssistPass::quietDb)
            return { std::nullopt, AssistReport::tooQuietReason (mean, AssistPass::quietDb) };

        const AssistEngine::Capture capture { mono.get(), meanSquare.get(), count, rate };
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

void AssistPass::analyse (int count, double vuRefDb)
{
    const auto settings = AssistEngine::Settings::fromParameters (processor.apvts, vuRefDb);
    analysedDepth = settings.depth;
    try
    {
        analysis = std::make_unique<AnalysisThread> (
            [&p = processor, count, rate = processor.captureRate, settings] (const std::atomic<bool>& stop,
                                                                             std::atomic<bool>& released) {
                return analyseCopy (p, count, rate, settings, stop, released);
            });
    }
    catch (const std::exception&) // no thread or no memory for one
    {
        fail (AssistReport::noThreadReason);
    }
}

std::optional<AssistEngine::Result> AssistPass::report (AnalysisThread::Verdict verdict)
{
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
    evaluateScript (AssistReport::resultScript (result));
    return result;
}

void AssistPass::fail (const juce::String& reason)
{
    processor.captureArmed.store (false, std::memory_order_release);
    processor.assistState = 0;
    evaluateScript (AssistReport::failureScript (reason));
    writeLine (AssistReport::abortedLine);
    writeLine (AssistReport::reasonLine (reason));
}

} // namespace sv
