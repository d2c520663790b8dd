/*
 * Writes a render's WAV either to a PartialFile beside the target or to standard output through a
 * PipeOutputStream. The constructor builds the writer on the stream and, for a pipe, sends the
 * header first with a byte count taken from the input's known length. commit finishes the pipe,
 * then destroys the writer so the WAV is completed, and only then commits the partial file.
 */
#include "AudioOutput.h"
#include "AudioInput.h"
#include "CliError.h"
#include "PartialFile.h"
#include "PipeOutputStream.h"

#include <unistd.h>

namespace render
{

AudioOutput::AudioOutput (const juce::String& name, std::unique_ptr<PartialFile> partialFile,
                          std::unique_ptr<juce::OutputStream> stream, const AudioInput& input, int bits)
    : displayName (name), partial (std::move (partialFile)), pipe (dynamic_cast<PipeOutputStream*> (stream.get()))
{
    const auto& format = input.format();
    wavWriter.reset (juce::WavAudioFormat().createWriterFor (stream.get(), format.sampleRate, format.numChannels, bits, {}, 0));
    if (wavWriter == nullptr)
        throw fileError ("cannot write " + name.toStdString() + " at " + std::to_string ((int) format.sampleRate)
                         + " Hz with " + std::to_string (bits) + " bits");
    // The stream is released only once a writer exists, so when creation fails and the constructor
    // throws, the unique_ptr still owns and deletes it.
    stream.release(); // the writer owns it now

    if (pipe != nullptr)
    {
        const auto bytesPerFrame = (juce::int64) format.numChannels * bits / 8;
        const auto length = input.knownLength();
        // For example, 44100 known samples in stereo 24-bit give 44100 * 6 = 264600 bytes; with no
        // known length the header goes out without one.
        pipe->sendHeader (length.has_value() ? std::optional<juce::int64> (*length * bytesPerFrame) : std::nullopt);
    }
}

AudioOutput::AudioOutput (AudioOutput&&) noexcept = default;

AudioOutput::~AudioOutput()
{
    // The writer goes first: it completes the file the partial file then removes.
    wavWriter.reset();
}

AudioOutput AudioOutput::toFile (const juce::File& target, const AudioInput& input, int bits)
{
    auto partial = std::make_unique<PartialFile> (target);
    auto stream = std::make_unique<juce::FileOutputStream> (partial->getFile());
    const auto name = target.getFullPathName();
    if (! stream->openedOk())
        throw fileError ("cannot write " + name.toStdString() + ": " + stream->getStatus().getErrorMessage().toStdString());
    return { name, std::move (partial), std::move (stream), input, bits };
}

AudioOutput AudioOutput::toStandardOutput (const AudioInput& input, int bits)
{
    return { "standard output", nullptr, std::make_unique<PipeOutputStream> (STDOUT_FILENO), input, bits };
}

void AudioOutput::commit()
{
    // A file output has no pipe and counts as sent; a failed pipe finish skips the partial file's
    // commit and throws.
    const bool sent = pipe == nullptr || pipe->finish();
    wavWriter.reset(); // completes the header before the rename
    if (! sent || (partial != nullptr && ! partial->commit()))
        throw fileError ("cannot write " + displayName.toStdString());
}

} // namespace render
