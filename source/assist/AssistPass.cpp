#include "AssistPass.h"
#include "PluginProcessor.h"

#include <cmath>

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

void AssistPass::start (std::optional<double> tempoBpm, double nowMs)
{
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
    processor.captureArmed.store (false, std::memory_order_release);
    processor.assistState = 0;
}

std::optional<AssistEngine::Result> AssistPass::poll (double nowMs, double vuRefDb)
{
    auto& p = processor;
    if (p.assistState != 1)
        return std::nullopt;

    const int written = p.capturedSamples();
    if (written < (int) (p.assistListenSec * p.captureRate))
    {
        if ((nowMs - p.assistStartMs) / 1000.0 < p.assistDeadlineSec)
            return std::nullopt;
        if (written < (int) p.captureRate)
        {
            fail();
            return std::nullopt;
        }
    }

    const auto result = finish (written, vuRefDb);
    if (! result.has_value())
    {
        fail();
        return std::nullopt;
    }

    p.assistState = 0;
    if (result->inputClamped)
        writeLine (AssistReport::clampedLine);
    writeLine (AssistReport::perHitLine (*result, (int) p.apvts.getRawParameterValue ("assistDepth")->load()));
    evaluateScript (AssistReport::resultScript (*result));
    return result;
}

std::optional<AssistEngine::Result> AssistPass::finish (int written, double vuRefDb)
{
    auto& p = processor;
    p.captureArmed.store (false, std::memory_order_release);
    const int count = std::min ((int) p.captureMono.size(), written);

    if (p.capturePeak.load (std::memory_order_relaxed) >= 0.999f)
        return std::nullopt;

    // Loudness of the raw input over the whole pass, ungated: near silence is no programme.
    double sum = 0.0;
    for (int i = 0; i < count; ++i)
        sum += p.captureMeanSquare[(size_t) i];
    const double mean = sum / std::max (count, 1);
    if (10.0 * std::log10 (std::max (mean, 1e-12)) < -50.0)
        return std::nullopt;

    const AssistEngine::Capture capture { p.captureMono.data(), p.captureMeanSquare.data(), count, p.captureRate };
    return AssistEngine::analyse (capture, AssistEngine::Settings::fromParameters (p.apvts, vuRefDb));
}

void AssistPass::fail()
{
    processor.captureArmed.store (false, std::memory_order_release);
    processor.assistState = 0;
    evaluateScript (AssistReport::failureScript);
    writeLine (AssistReport::abortedLine);
}

} // namespace sv
