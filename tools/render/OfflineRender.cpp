#include "OfflineRender.h"
#include "CliError.h"
#include "PluginProcessor.h"

namespace render
{

OfflineRender::OfflineRender (VcaProcessor& processorToRun, int size) : processor (processorToRun), blockSize (size) {}

void OfflineRender::prepareFor (const juce::AudioFormatReader& reader)
{
    const auto layout = reader.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    processor.setBusesLayout (buses);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (reader.sampleRate, blockSize);
    processor.prepareToPlay (reader.sampleRate, blockSize);
}

RenderSummary OfflineRender::run (juce::AudioFormatReader& reader, juce::AudioFormatWriter& writer, const Progress& progress)
{
    prepareFor (reader);

    RenderSummary summary;
    summary.latencySamples = processor.getLatencySamples();
    const auto length = reader.lengthInSamples;
    const auto total = length + summary.latencySamples;
    juce::AudioBuffer<float> block ((int) reader.numChannels, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 pos = 0; pos < total; pos += blockSize)
    {
        const int n = (int) std::min<juce::int64> (blockSize, total - pos);
        block.setSize (block.getNumChannels(), n, false, false, true);
        // Past the end the reader fills in silence: that is the tail flush.
        reader.read (&block, 0, n, pos, true, true);
        if (pos < length)
            summary.input.add (block, 0, (int) std::min<juce::int64> (n, length - pos));

        processor.processBlock (block, midi);
        summary.largestReductionDb = std::min (summary.largestReductionDb, processor.meterGrDb.load());

        // The first latencySamples of output belong before the input's first sample.
        const int skip = (int) juce::jlimit<juce::int64> (0, n, summary.latencySamples - pos);
        if (n > skip)
        {
            summary.output.add (block, skip, n - skip);
            if (! writer.writeFromAudioSampleBuffer (block, skip, n - skip))
                throw fileError ("writing the output failed (disk full?)");
        }
        if (progress)
            progress ((double) (pos + n) / (double) std::max<juce::int64> (total, 1));
    }
    return summary;
}

} // namespace render
