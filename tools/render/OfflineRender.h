#pragma once

#include "LevelStats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

class VcaProcessor;

namespace render
{

class AudioInput;

/** What a render measured, for the summary. */
struct RenderSummary
{
    LevelStats input, output;
    float largestReductionDb = 0.0f;
    int latencySamples = 0;
    juce::int64 lengthSamples = 0;
};

/** Runs a processor over a whole input the way a host bounces offline: non-realtime,
    blocks of a fixed size, the reported latency skipped at the start and the tail
    flushed with silence, so the output lines up with the input and has its length.
    It reads, processes and writes one block at a time, so an input of any length (a
    stream of unknown length too) takes the same memory, and the blocks are the same
    whether the length is known ahead or found at the end. */
class OfflineRender
{
public:
    /** fraction: 0 to 1, or below 0 when the input's length is not known. */
    using Progress = std::function<void (double fraction)>;

    OfflineRender (VcaProcessor& processorToRun, int blockSize);

    /** Prepares the processor for the input's rate and channels, then renders; the side
        chain, unless null, feeds the processor's side-chain input sample for sample with
        the input. Throws CliError (file) when the output cannot be written. */
    RenderSummary run (AudioInput& input, AudioInput* sideChain, juce::AudioFormatWriter& writer, const Progress& progress);

    /** Prepares a processor as a host's offline bounce does, for the reader's rate and
        channels and a side chain of sideChainChannels (0: none). */
    static void prepare (VcaProcessor&, const juce::AudioFormatReader& reader, int blockSize, int sideChainChannels = 0);

private:
    VcaProcessor& processor;
    const int blockSize;
};

} // namespace render
