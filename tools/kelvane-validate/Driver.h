#pragma once

#include "Programme.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** What the output of a run looked like. */
struct OutputFindings
{
    std::int64_t samples = 0, nonFinite = 0, runaway = 0;
    std::int64_t silentBlocks = 0; // whole blocks of zeros for a sounding input: the output guard's mark
    std::int64_t allocations = 0;  // heap allocations inside processBlock
    double peak = 0.0;

    bool clean() const noexcept { return nonFinite == 0 && runaway == 0 && silentBlocks == 0; }
    juce::String describe() const;
};

/** Feeds one prepared instance with the test programme, block by block, as a host's
    audio thread does, and inspects every block that comes back. */
class Driver
{
public:
    /** Sizes the host buffer for blocks up to capacity samples; prepare the instance first. */
    Driver (juce::AudioPluginInstance& instance, double sampleRate, int capacity, std::int64_t seed = 1);

    /** Processes one block of n samples (n up to the capacity). Allocation-free on the
        host side, so the counter sees only the plug-in. */
    void process (int n);

    /** Processes total samples in blocks of random length between 1 and maxBlock. */
    void processVarying (std::int64_t total, int maxBlock);

    OutputFindings findings;
    juce::Random random;
    const juce::AudioBuffer<float>& lastBlock() const noexcept { return buffer; }

private:
    juce::AudioPluginInstance& plugin;
    Programme programme;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::int64_t sinceStart = 0;
    int channels;
};
