#include "OfflineRender.h"
#include "AudioInput.h"
#include "CliError.h"
#include "PluginProcessor.h"

namespace render
{

OfflineRender::OfflineRender (VcaProcessor& processorToRun, int size) : processor (processorToRun), blockSize (size) {}

namespace
{
/** Channels first to first + count of a block, as a buffer of their own (no copy). */
juce::AudioBuffer<float> channelsOf (juce::AudioBuffer<float>& block, int first, int count)
{
    return { block.getArrayOfWritePointers() + first, count, block.getNumSamples() };
}
} // namespace

void OfflineRender::prepare (VcaProcessor& target, const juce::AudioFormatReader& reader, int size, int sideChainChannels)
{
    target.setBusesLayout (VcaProcessor::layoutFor (reader.numChannels == 1 ? 1 : 2, sideChainChannels));
    target.setNonRealtime (true);
    target.setRateAndBufferSizeDetails (reader.sampleRate, size);
    target.prepareToPlay (reader.sampleRate, size);
}

RenderSummary OfflineRender::run (AudioInput& input, AudioInput* sideChain, juce::AudioFormatWriter& writer,
                                  const Progress& progress)
{
    const int channels = (int) input.format().numChannels;
    const int sideChainChannels = sideChain != nullptr ? (int) sideChain->format().numChannels : 0;
    prepare (processor, input.format(), blockSize, sideChainChannels);

    RenderSummary summary;
    summary.latencySamples = processor.getLatencySamples();
    const auto latency = (juce::int64) summary.latencySamples;
    // The input's channels, then the side chain's, as a host hands the buses over.
    juce::AudioBuffer<float> block (channels + sideChainChannels, blockSize);
    juce::MidiBuffer midi;
    bool inputEnded = false;

    // The output ends latency samples after the input does; until the input has ended
    // every block is full.
    for (juce::int64 pos = 0; ! inputEnded || pos < summary.lengthSamples + latency;)
    {
        block.setSize (block.getNumChannels(), blockSize, false, false, true);
        // Past the end the input gives silence: that is the tail flush.
        if (inputEnded)
            block.clear();
        auto audio = channelsOf (block, 0, channels);
        const int got = inputEnded ? 0 : input.read (audio, blockSize);
        if (sideChain != nullptr && ! inputEnded)
        {
            auto key = channelsOf (block, channels, sideChainChannels);
            sideChain->read (key, blockSize); // silence past its end, as past the input's
        }
        summary.input.add (audio, 0, got);
        summary.lengthSamples += got;
        inputEnded = inputEnded || got < blockSize;
        const int n = inputEnded ? (int) std::min<juce::int64> (blockSize, summary.lengthSamples + latency - pos) : blockSize;
        if (n <= 0)
            break;
        block.setSize (block.getNumChannels(), n, true, false, true);

        processor.processBlock (block, midi);
        const auto output = channelsOf (block, 0, channels);
        summary.largestReductionDb = std::min (summary.largestReductionDb, processor.meterGrDb.load());

        // The first latency samples of output belong before the input's first sample.
        const int skip = (int) juce::jlimit<juce::int64> (0, n, latency - pos);
        if (n > skip)
        {
            summary.output.add (output, skip, n - skip);
            if (! writer.writeFromAudioSampleBuffer (output, skip, n - skip))
                throw fileError ("writing the output failed (disk full, or the reader of the pipe has gone)");
        }
        pos += n;
        if (progress)
        {
            const auto length = input.knownLength();
            progress (length.has_value() ? (double) pos / (double) std::max<juce::int64> (*length + latency, 1) : -1.0);
        }
    }
    return summary;
}

} // namespace render
