// Oversampling filters alone: the framework's oversampler against ours, per order,
// stereo up plus down at 48 kHz in blocks of 512. Items are host frames, so the
// items-per-second column reads as frames per second (divide by 48000 for real time).
#include "dsp/HalfbandOversampler.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
constexpr int channels = 2, blockSize = 512;

juce::AudioBuffer<float> programme()
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, 0.5f * (float) std::sin (0.01 * i * (c + 1)));
    return buffer;
}

template <typename Oversampler>
void runUpAndDown (benchmark::State& state, Oversampler& os)
{
    auto buffer = programme();
    juce::dsp::AudioBlock<float> block (buffer);
    for (auto _ : state)
    {
        auto up = os.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        os.processSamplesDown (block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["latency"] = (double) os.getLatencyInSamples();
}

void frameworkOversampler (benchmark::State& state)
{
    juce::dsp::Oversampling<float> os (channels, (size_t) state.range (0),
                                       juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, true, true);
    os.initProcessing (blockSize);
    runUpAndDown (state, os);
}

void halfbandOversampler (benchmark::State& state)
{
    sv::HalfbandOversampler os (channels, (int) state.range (0));
    os.initProcessing (blockSize);
    runUpAndDown (state, os);
}

/** Both racks' filtering for one block: the audio up and down plus the detector up.
    With the side-chain filter off our detector reads the audio's samples (DetectorFeed),
    so its up pass is skipped; the framework's oversamplers do all of it either way. */
template <typename Oversampler>
void runRacks (benchmark::State& state, Oversampler& audio, Oversampler* detector)
{
    auto buffer = programme(), sideChain = programme();
    juce::dsp::AudioBlock<float> block (buffer), scBlock (sideChain);
    for (auto _ : state)
    {
        auto up = audio.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        if (detector != nullptr)
            benchmark::DoNotOptimize (detector->processSamplesUp (scBlock).getChannelPointer (0));
        audio.processSamplesDown (block);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}

void frameworkRacks (benchmark::State& state)
{
    using Os = juce::dsp::Oversampling<float>;
    Os audio (channels, (size_t) state.range (0), Os::filterHalfBandFIREquiripple, true, true);
    Os detector (channels, (size_t) state.range (0), Os::filterHalfBandFIREquiripple, true, true);
    audio.initProcessing (blockSize);
    detector.initProcessing (blockSize);
    runRacks (state, audio, &detector);
}

/** range(1): 1 with the side-chain filter on (the detector upsamples its own input). */
void halfbandRacks (benchmark::State& state)
{
    sv::HalfbandOversampler audio (channels, (int) state.range (0)), detector (channels, (int) state.range (0));
    audio.initProcessing (blockSize);
    detector.initProcessing (blockSize);
    runRacks (state, audio, state.range (1) != 0 ? &detector : nullptr);
    state.SetLabel (state.range (1) != 0 ? "side-chain filter on" : "side-chain filter off");
}

/** Memory of one stereo oversampler prepared for 4096-sample blocks (no timing). */
void halfbandMemoryAt4096 (benchmark::State& state)
{
    sv::HalfbandOversampler os (channels, (int) state.range (0));
    os.initProcessing (4096);
    for (auto _ : state)
        benchmark::DoNotOptimize (os.memoryBytes());
    state.counters["MiB"] = (double) os.memoryBytes() / (1024.0 * 1024.0);
}

BENCHMARK (frameworkOversampler)->DenseRange (1, 7);
BENCHMARK (halfbandOversampler)->DenseRange (1, 7);
BENCHMARK (frameworkRacks)->DenseRange (1, 7);
BENCHMARK (halfbandRacks)->ArgsProduct ({ benchmark::CreateDenseRange (1, 7, 1), { 0, 1 } });
BENCHMARK (halfbandMemoryAt4096)->DenseRange (1, 7)->Iterations (1);
} // namespace
