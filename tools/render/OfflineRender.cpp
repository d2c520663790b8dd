#include "OfflineRender.h"
#include "AudioInput.h"
#include "CliError.h"
#include "PluginProcessor.h"

namespace render
{

OfflineRender::OfflineRender (VcaProcessor& processorToRun, int size) : processor (processorToRun), blockSize (size) {}

void OfflineRender::prepare (VcaProcessor& target, const juce::AudioFormatReader& reader, int size)
{
    const auto layout = reader.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    target.setBusesLayout (buses);
    target.setNonRealtime (true);
    target.setRateAndBufferSizeDetails (reader.sampleRate, size);
    target.prepareToPlay (reader.sampleRate, size);
}

RenderSummary OfflineRender::run (AudioInput& input, juce::AudioFormatWriter& writer, const Progress& progress)
{
    prepare (processor, input.format(), blockSize);

    RenderSummary summary;
    summary.latencySamples = processor.getLatencySamples();
    const auto latency = (juce::int64) summary.latencySamples;
    juce::AudioBuffer<float> block ((int) input.format().numChannels, blockSize);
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
        const int got = inputEnded ? 0 : input.read (block, blockSize);
        summary.input.add (block, 0, got);
        summary.lengthSamples += got;
        inputEnded = inputEnded || got < blockSize;
        const int n = inputEnded ? (int) std::min<juce::int64> (blockSize, summary.lengthSamples + latency - pos) : blockSize;
        if (n <= 0)
            break;
        block.setSize (block.getNumChannels(), n, true, false, true);

        processor.processBlock (block, midi);
        summary.largestReductionDb = std::min (summary.largestReductionDb, processor.meterGrDb.load());

        // The first latency samples of output belong before the input's first sample.
        const int skip = (int) juce::jlimit<juce::int64> (0, n, latency - pos);
        if (n > skip)
        {
            summary.output.add (block, skip, n - skip);
            if (! writer.writeFromAudioSampleBuffer (block, skip, n - skip))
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
