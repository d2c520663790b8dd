#pragma once

#include "LevelStats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

class VcaProcessor;

namespace render
{

/** What a render measured, for the summary. */
struct RenderSummary
{
    LevelStats input, output;
    float largestReductionDb = 0.0f;
    int latencySamples = 0;
};

/** Runs a processor over a whole file the way a host bounces offline: non-realtime,
    blocks of a fixed size, the reported latency skipped at the start and the tail
    flushed with silence, so the output lines up with the input and has its length. */
class OfflineRender
{
public:
    using Progress = std::function<void (double fraction)>;

    OfflineRender (VcaProcessor& processorToRun, int blockSize);

    /** Prepares the processor for the reader's rate and channels, then renders. */
    RenderSummary run (juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer, const Progress& progress);

private:
    VcaProcessor& processor;
    const int blockSize;

    void prepareFor (const juce::AudioFormatReader& reader);
};

} // namespace render
