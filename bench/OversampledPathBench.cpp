// The whole processor per oversampling index: stereo, 48 kHz, blocks of 512, threshold
// -20 dB, 4:1, attack 10 ms, release 100 ms, on a synthesised drums-and-bass programme.
// xRealTime is seconds of audio processed per second of CPU.
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace
{
constexpr int blockSize = 512, programmeBlocks = 94; // about 1 s of programme
constexpr double sampleRate = 48000.0;

/** A bass line under kick and hat hits, peaking near full scale. */
juce::AudioBuffer<float> drumsAndBass()
{
    juce::AudioBuffer<float> buffer (2, blockSize * programmeBlocks);
    std::mt19937 noise (7);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = i / sampleRate, beat = std::fmod (t, 0.5), hat = std::fmod (t, 0.125);
        const double bass = 0.35 * std::sin (2.0 * juce::MathConstants<double>::pi * 55.0 * t);
        const double kick = 0.6 * std::exp (-beat * 30.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * beat);
        const float hiss = 0.15f * (float) std::exp (-hat * 80.0) * uniform (noise);
        buffer.setSample (0, i, (float) (bass + kick) + hiss);
        buffer.setSample (1, i, (float) (0.9 * bass + kick) - hiss);
    }
    return buffer;
}

void setParameter (VcaProcessor& p, const char* id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** range(0): oversampling index 0 to 7; indices above 4 are render settings. */
void processBlockAtIndex (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const int index = (int) state.range (0);
    VcaProcessor p;
    setParameter (p, "threshold", -20.0f);
    setParameter (p, "ratio", 2.0f);
    setParameter (p, "attack", 10.0f);
    setParameter (p, "release", 100.0f);
    setParameter (p, "osGlobal", 0.0f);
    setParameter (p, index > 4 ? "osRender" : "osLive", (float) index);
    p.setNonRealtime (index > 4);
    p.prepareToPlay (sampleRate, blockSize);

    const auto programme = drumsAndBass();
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, programme, c, position * blockSize, blockSize);
        p.processBlock (block, midi);
        position = (position + 1) % programmeBlocks;
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["xRealTime"] = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate,
                                                      benchmark::Counter::kIsRate);
}

BENCHMARK (processBlockAtIndex)->DenseRange (0, 7);
} // namespace
