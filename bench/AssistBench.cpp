#include "PluginProcessor.h"
#include "assist/AssistEngine.h"
#include "assist/AssistPass.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double longestSec = 14.0; // the most a pass's recording holds

/** The longest recording a pass can hold, 14 s at 48 kHz: noise hits on a sine bed. */
struct LongestRecording
{
    std::vector<float> mono, meanSquare;

    LongestRecording()
    {
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const int n = (int) (longestSec * rate), period = (int) (rate / 2);
        for (int i = 0; i < n; ++i)
        {
            const float hit = 0.5f * noise (random) * (float) std::exp (-(double) (i % period) / (0.05 * rate));
            const float x = hit + 0.05f * (float) std::sin (2.0 * M_PI * 110.0 * i / rate);
            mono.push_back (x);
            meanSquare.push_back (x * x);
        }
    }

    sv::AssistEngine::Capture capture() const
    {
        return { mono.data(), meanSquare.data(), (int) mono.size(), rate };
    }
};

const LongestRecording& recording()
{
    static const LongestRecording r;
    return r;
}

/** The whole analysis with the threshold search, per depth (0 Mild ... 2 Aggressive) and
    release mode; "thresholds" counts the compressor re-runs the search made. */
void analyseFourteenSeconds (benchmark::State& state)
{
    const auto capture = recording().capture();
    sv::AssistEngine::Settings settings;
    settings.depth = (int) state.range (0);
    settings.signal.autoRelease = state.range (1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (sv::AssistEngine::analyse (capture, settings));
    state.SetItemsProcessed (state.iterations() * capture.numSamples);
}

/** Floor: the one pass over the recording that the level check makes before the analysis. */
void sumMeanSquares (benchmark::State& state)
{
    const auto capture = recording().capture();
    for (auto _ : state)
    {
        double sum = 0.0;
        for (int i = 0; i < capture.numSamples; ++i)
            sum += capture.meanSquare[i];
        benchmark::DoNotOptimize (sum);
    }
    state.SetItemsProcessed (state.iterations() * capture.numSamples);
}

/** How long one call on the message thread took: on the wall clock, and in the thread's
    own CPU time, which leaves out the time the scheduler gave to others (on a loaded
    machine the wall clock also counts that). */
struct CallTimer
{
    double wallMs = 0.0, cpuMs = 0.0;

    template <typename Call>
    void time (Call&& call)
    {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        call();
        cpuMs = std::max (cpuMs, threadCpuMs() - cpuStart);
        wallMs = std::max (wallMs, std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wallStart).count());
    }

    static double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1e3 + (double) t.tv_nsec * 1e-6;
    }
};

/** What ASSIST costs the message thread: a pass over 14 s of recording, polled as the
    editor's tick polls it, each call timed on its own. The counters are the longest
    calls, in ms of wall clock (and of the thread's CPU time, "_cpu"): the tick that hands
    the recording over, the ticks while the analysis runs, the tick that reports, and a
    cancel in the middle of an analysis. */
void messageThreadDuringAPass (benchmark::State& state)
{
    VcaProcessor processor;
    auto* osLive = processor.apvts.getParameter ("osLive");
    osLive->setValueNotifyingHost (osLive->convertTo0to1 (0.0f));
    processor.prepareToPlay (rate, 512);
    int reports = 0;
    sv::AssistPass pass (processor, [&reports] (const juce::String&) { ++reports; }, [] (const juce::String&) {});

    const auto& r = recording();
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto listen = [&] {
        pass.start (std::nullopt, 0.0);
        for (int done = 0; done + 512 <= (int) r.mono.size(); done += 512)
        {
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, r.mono.data() + done, 512);
            processor.processBlock (block, midi);
        }
        // A host's audio thread did that work; the message thread comes to its tick idle,
        // not straight out of a long burst that a loaded scheduler would make it pay for.
        std::this_thread::sleep_for (std::chrono::milliseconds (33));
    };
    const auto poll = [&] { pass.poll (15000.0, -18.0); };

    CallTimer handover, waiting, report, cancel;
    for (auto _ : state)
    {
        state.PauseTiming();
        listen();
        state.ResumeTiming();

        handover.time (poll);
        for (const int before = reports; reports == before;)
        {
            CallTimer call;
            call.time (poll);
            auto& longest = reports == before ? waiting : report;
            longest.wallMs = std::max (longest.wallMs, call.wallMs);
            longest.cpuMs = std::max (longest.cpuMs, call.cpuMs);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        state.PauseTiming();
        listen();
        poll();
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        cancel.time ([&] { pass.cancel(); });
        state.ResumeTiming();
    }
    double longestWall = 0.0, longestCpu = 0.0;
    for (const auto& [name, timer] : { std::pair { "handover", &handover }, std::pair { "waiting", &waiting },
                                       std::pair { "report", &report }, std::pair { "cancel", &cancel } })
    {
        state.counters[std::string (name) + "_ms"] = timer->wallMs;
        state.counters[std::string (name) + "_cpu_ms"] = timer->cpuMs;
        longestWall = std::max (longestWall, timer->wallMs);
        longestCpu = std::max (longestCpu, timer->cpuMs);
    }
    state.counters["longest_ms"] = longestWall;
    state.counters["longest_cpu_ms"] = longestCpu;
}
} // namespace

BENCHMARK (analyseFourteenSeconds)->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } })->ArgNames ({ "depth", "auto" })->Unit (benchmark::kMillisecond);
BENCHMARK (sumMeanSquares)->Unit (benchmark::kMillisecond);
BENCHMARK (messageThreadDuringAPass)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK_MAIN();
