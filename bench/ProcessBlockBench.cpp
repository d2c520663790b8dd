// Throughput of the signal path. The "rt" counter is the real-time factor: seconds of
// audio processed per second of CPU time (1 means just fast enough to play live).
#include "DenseMix.h"
#include "DrumsAndBass.h"
#include "PluginProcessor.h"
#include "dsp/CompKernel.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <initializer_list>
#include <malloc.h>
#include <utility>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A loud two-tone block that keeps the compressor working. */
juce::AudioBuffer<float> music()
{
    juce::AudioBuffer<float> b (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        const double t = i / rate;
        const auto v = (float) (0.6 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                                + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 1870.0 * t));
        b.setSample (0, i, v);
        b.setSample (1, i, -v);
    }
    return b;
}

void reportThroughput (benchmark::State& state, double samplesPerIteration)
{
    state.SetItemsProcessed ((int64_t) state.iterations() * (int64_t) samplesPerIteration);
    state.counters["rt"] = benchmark::Counter (state.iterations() * samplesPerIteration / rate, benchmark::Counter::kIsRate);
}

/** processBlock at 48 kHz, stereo, blocks of 512, at oversampling index range(0) (offline,
    where the render choice reaches every index), over the programme block after block. */
void timeProgramme (benchmark::State& state, const juce::AudioBuffer<float>& programme,
                    std::initializer_list<std::pair<const char*, float>> settings)
{
    const int index = (int) state.range (0);
    VcaProcessor processor;
    processor.setNonRealtime (true);
    auto set = [&processor] (const char* id, float value) {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };
    set ("osRender", (float) index);
    for (auto [id, value] : settings)
        set (id, value);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int start = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, programme, c, start, blockSize);
        processor.processBlock (block, midi);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        start = start + 2 * blockSize <= programme.getNumSamples() ? start + blockSize : 0;
    }
    state.SetLabel (index == 0 ? "off" : std::to_string (1 << index) + "x");
    reportThroughput (state, blockSize);
}

/** The two-tone block, with the threshold low enough to keep the compressor working. */
void processBlock (benchmark::State& state)
{
    timeProgramme (state, music(), { { "threshold", -30.0f } });
}

/** The two-tone block with each channel compressed by its own detector. */
void processBlockUnlinked (benchmark::State& state)
{
    timeProgramme (state, music(), { { "threshold", -30.0f }, { "stereoLink", 0.0f } });
}

/** The peer benchmark's settings: threshold -20 dB, 4:1 (the third ratio), attack 10 ms,
    release 100 ms. */
const std::initializer_list<std::pair<const char*, float>> peerSettings {
    { "threshold", -20.0f }, { "ratio", 2.0f }, { "attack", 10.0f }, { "release", 100.0f }
};

/** The peer benchmark's drums and bass (10 s). */
void processDrumsAndBass (benchmark::State& state)
{
    timeProgramme (state, drumsAndBass (rate, 10), peerSettings);
}

/** The peer benchmark's dense mix (10 s), in deep reduction on every sample. */
void processDenseMix (benchmark::State& state)
{
    timeProgramme (state, denseMix (rate, 10), peerSettings);
}

/** The floor: the same copy and one gain pass, so ratios come from one run. */
void gainFloor (benchmark::State& state)
{
    const auto input = music();
    juce::AudioBuffer<float> block (2, blockSize);
    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        block.applyGain (0.5f);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }
    reportThroughput (state, blockSize);
}

/** One compressor kernel step per host sample, with the audio path's settings. */
void kernelStep (benchmark::State& state)
{
    sv::KernelParams p;
    p.thresholdDb = -30.0f;
    p.attackCoef = sv::timeToCoef (0.005, rate);
    p.releaseCoefDeep = p.releaseCoefShallow = sv::timeToCoef (0.2, rate);
    p.coefGlideSamples = sv::coefGlideSamplesAt (rate);
    sv::CompKernel kernel;
    const auto input = music();
    const float* x = input.getReadPointer (0);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
            sum += kernel.step (std::abs (x[i]), x[i] * x[i], p);
        benchmark::DoNotOptimize (sum);
    }
    reportThroughput (state, blockSize);
}
/** Heap in use, from the allocator's own count (small blocks and mapped ones). */
double heapBytes()
{
    const auto info = mallinfo2();
    return (double) (info.uordblks + info.hblkhd);
}

/** The heap one instance holds once prepared at 48 kHz, stereo, for host blocks of up to
    range(0) samples (every oversampling choice is prepared up front). */
void instanceHeap (benchmark::State& state)
{
    const int maxBlock = (int) state.range (0);
    double bytes = 0.0;
    for (auto _ : state)
    {
        const double before = heapBytes();
        VcaProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, maxBlock);
        processor.prepareToPlay (rate, maxBlock);
        bytes = heapBytes() - before;
        benchmark::DoNotOptimize (processor.getLatencySamples());
    }
    state.counters["heapMiB"] = bytes / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (instanceHeap)->Arg (512)->Arg (8192)->Arg (65536)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (processBlock)->DenseRange (0, 7)->Unit (benchmark::kMicrosecond);
BENCHMARK (processBlockUnlinked)->DenseRange (0, 7)->Unit (benchmark::kMicrosecond);
BENCHMARK (processDrumsAndBass)->DenseRange (0, 7)->Unit (benchmark::kMicrosecond);
BENCHMARK (processDenseMix)->DenseRange (0, 7)->Unit (benchmark::kMicrosecond);
BENCHMARK (gainFloor)->Unit (benchmark::kMicrosecond);
BENCHMARK (kernelStep)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The parameter state runs a timer, which wants a message manager.
    const juce::ScopedJuceInitialiser_GUI juceSystem;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
