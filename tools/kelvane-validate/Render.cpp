#include "Render.h"
#include "Checks.h"

#include <juce_audio_formats/juce_audio_formats.h>

juce::String renderFile (const PluginSource& source, const juce::File& input, const juce::File& output,
                         const juce::StringArray& settings, bool nonRealtime)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (input.createInputStream().release(), true));
    if (reader == nullptr)
        return "cannot read " + input.getFullPathName() + " as WAV";
    const int channels = (int) reader->numChannels;
    if (channels != 1 && channels != 2)
        return "the input has " + juce::String (channels) + " channels; 1 or 2 are supported";

    constexpr int block = 512;
    const double rate = reader->sampleRate;
    juce::String error;
    auto instance = source.create (rate, block, error);
    if (instance == nullptr)
        return error;

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    if (! instance->setBusesLayout (layout))
        return "the plug-in refuses " + juce::String (channels) + " channels in this format";

    for (const auto& setting : settings)
    {
        auto* p = findParameter (*instance, setting.upToFirstOccurrenceOf ("=", false, false));
        if (p == nullptr || ! setting.contains ("="))
            return "unknown setting \"" + setting + "\" (use Parameter Name=value)";
        p->setValue (p->getValueForText (setting.fromFirstOccurrenceOf ("=", false, false)));
    }
    instance->setNonRealtime (nonRealtime);
    instance->prepareToPlay (rate, block);

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> in (channels, length);
    reader->read (&in, 0, length, 0, true, true);

    // The latency is known once the first block has run; the tail is pushed out with silence.
    juce::AudioBuffer<float> rendered (channels, length + 65536);
    rendered.clear();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> chunk (channels, block);
    int latency = instance->getLatencySamples();
    for (int pos = 0; pos < length + latency; pos += block)
    {
        chunk.clear();
        for (int c = 0; c < channels; ++c)
            if (pos < length)
                chunk.copyFrom (c, 0, in, c, pos, std::min (block, length - pos));
        instance->processBlock (chunk, midi);
        for (int c = 0; c < channels; ++c)
            rendered.copyFrom (c, pos, chunk, c, 0, block);
        if (pos == 0)
        {
            pumpMessages (20);
            latency = instance->getLatencySamples();
        }
    }

    output.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (output.createOutputStream().release(), rate,
                                                                           (unsigned) channels, 32, {}, 0));
    if (writer == nullptr)
        return "cannot write " + output.getFullPathName();
    writer->writeFromAudioSampleBuffer (rendered, latency, length);
    return {};
}
