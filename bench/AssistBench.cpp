#include "assist/AssistEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

/** The longest recording a pass can hold, 14 s at 48 kHz: noise hits on a sine bed. */
struct LongestRecording
{
    std::vector<float> mono, meanSquare;

    LongestRecording()
    {
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const int n = (int) (14.0 * rate), period = (int) (rate / 2);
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

void analyseFourteenSeconds (benchmark::State& state)
{
    const auto capture = recording().capture();
    sv::AssistEngine::Settings settings;
    settings.autoRelease = state.range (0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (sv::AssistEngine::analyse (capture, settings));
    state.SetItemsProcessed (state.iterations() * capture.numSamples);
}

/** Floor: the one pass over the recording that the silence check makes before the analysis. */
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
} // namespace

BENCHMARK (analyseFourteenSeconds)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (sumMeanSquares)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
