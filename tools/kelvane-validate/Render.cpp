/*
 * Renders a WAV file offline through one plug-in instance and compares two WAV files. renderFile
 * reads the input, fixes the main buses to its channel count, prepares, applies the settings, runs
 * 0.1 s of silence, then processes the file block by block and writes the result without the
 * latency. compareFiles loads both files whole, checks that their shapes match and the delay fits,
 * and measures the largest sample difference against the tolerance.
 */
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

    // Only the main input and output buses are changed to the file's channel count; a layout the
    // plug-in refuses ends the render.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto layout = instance->getBusesLayout(); // any bus but the main ones as the plug-in has it
    layout.inputBuses.getReference (0) = set;
    layout.outputBuses.getReference (0) = set;
    if (! instance->setBusesLayout (layout))
        return "the plug-in refuses " + juce::String (channels) + " channels in this format";

    instance->setNonRealtime (nonRealtime);

    // The framework's LV2 host makes a new instance on every preparation, restored from
    // the state of the old one, whose ports never saw values set before it ran; so the
    // settings come after the preparation, as a host's automation would.
    instance->prepareToPlay (rate, block);
    for (const auto& setting : settings)
    {
        // For "Threshold=-20" the name is "Threshold" and the text "-20". A setting without "="
        // looks up the whole string first and is then rejected by the check below.
        auto* p = findParameter (*instance, setting.upToFirstOccurrenceOf ("=", false, false));
        if (p == nullptr || ! setting.contains ("="))
            return "unknown setting \"" + setting + "\" (use Parameter Name=value)";
        p->setValue (p->getValueForText (setting.fromFirstOccurrenceOf ("=", false, false)));
    }

    // Formats hand parameter changes over with a block; silence until the gain ramps have
    // settled puts the plug-in where a fresh preparation at these settings would (silence
    // leaves no state).
    {
        juce::AudioBuffer<float> silence (channels, block);
        juce::MidiBuffer none;
        // At 48 kHz this is 4800 samples, so ten blocks of 512 run, starting at 0, 512, …, 4608.
        for (int pos = 0; pos < (int) (rate * 0.1); pos += block)
        {
            silence.clear();
            instance->processBlock (silence, none);
            // Messages are pumped with 20 only after the first silent block and with 0 after the
            // rest.
            pumpMessages (pos == 0 ? 20 : 0);
        }
    }

    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> in (channels, length);
    reader->read (&in, 0, length, 0, true, true);

    // The tail is pushed out with silence; the first latency samples are dropped.
    juce::AudioBuffer<float> rendered (channels, length + 65536);
    rendered.clear();
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> chunk (channels, block);
    const int latency = instance->getLatencySamples();
    // For an input of 1000 samples and a latency of 64, blocks start at 0, 512 and 1024: the last
    // one is all silence and pushes out the delayed tail.
    for (int pos = 0; pos < length + latency; pos += block)
    {
        chunk.clear();
        for (int c = 0; c < channels; ++c)
            if (pos < length)
                chunk.copyFrom (c, 0, in, c, pos, std::min (block, length - pos));
        instance->processBlock (chunk, midi);
        for (int c = 0; c < channels; ++c)
            rendered.copyFrom (c, pos, chunk, c, 0, block);
    }

    output.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (output.createOutputStream().release(), rate,
                                                                           (unsigned) channels, 32, {}, 0));
    if (writer == nullptr)
        return "cannot write " + output.getFullPathName();
    writer->writeFromAudioSampleBuffer (rendered, latency, length);
    return {};
}

// Both files are read completely into memory before any comparison.
juce::String compareFiles (const juce::File& a, const juce::File& b, double toleranceDb, juce::String& summary, int delay)
{
    juce::WavAudioFormat wav;
    juce::AudioBuffer<float> audio[2];
    const juce::File* files[] = { &a, &b };
    for (int k = 0; k < 2; ++k)
    {
        auto stream = files[k]->createInputStream();
        if (stream == nullptr)
            return "cannot open " + files[k]->getFullPathName();
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
        if (reader == nullptr)
            return "cannot read " + files[k]->getFullPathName() + " as WAV";
        audio[k].setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio[k], 0, audio[k].getNumSamples(), 0, true, true);
    }
    if (audio[0].getNumChannels() != audio[1].getNumChannels() || audio[0].getNumSamples() != audio[1].getNumSamples())
        return "the files differ in shape: " + juce::String (audio[0].getNumChannels()) + " x " + juce::String (audio[0].getNumSamples())
             + " against " + juce::String (audio[1].getNumChannels()) + " x " + juce::String (audio[1].getNumSamples());
    // The delay must be 0 or lie from 1 to one less than the file length; a negative delay or one
    // at or beyond the length is refused.
    if (! juce::isPositiveAndBelow (delay, audio[0].getNumSamples()) && delay != 0)
        return "a delay of " + juce::String (delay) + " samples does not fit the files";

    float worst = 0.0f, peak = 0.0f;
    for (int c = 0; c < audio[0].getNumChannels(); ++c)
        for (int i = 0; i + delay < audio[0].getNumSamples(); ++i)
        {
            worst = std::max (worst, std::abs (audio[0].getSample (c, i) - audio[1].getSample (c, i + delay)));
            // The peak covers only a's compared samples and decides whether the reference counts
            // as silent.
            peak = std::max (peak, std::abs (audio[0].getSample (c, i)));
        }
    // Identical files give a difference of 0, reported here as -400 dB, which passes any tolerance
    // above that; a difference of 0.001 gives -60 dBFS.
    const double worstDb = juce::Decibels::gainToDecibels ((double) worst, -400.0);
    summary = juce::String (audio[0].getNumSamples() - delay) + " samples, peak " + juce::String (peak, 3) + ", largest difference "
            + (worst == 0.0f ? juce::String ("none (identical)") : juce::String (worstDb, 1) + " dBFS");
    // The summary is filled in before this check, so even a silent reference is described.
    if (peak == 0.0f)
        return "the reference is silent";
    return worstDb <= toleranceDb ? juce::String() : "the difference exceeds " + juce::String (toleranceDb, 1) + " dBFS";
}
