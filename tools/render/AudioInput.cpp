/*
 * Opens audio for a render and hands it out block by block. Files that begin like WAV, and
 * standard input, go through a ForwardWavStream under the framework's WAV reader, whose own length
 * is made effectively endless so read can measure what the stream really delivered. Other files
 * use a reader from the basic formats. length and position bound every read, and once the data
 * runs out, length is pinned where it stopped.
 */
#include "AudioInput.h"
#include "CliError.h"
#include "ForwardWavStream.h"

#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace render
{
namespace
{
void requireMonoOrStereo (const juce::AudioFormatReader& reader, const std::string& name)
{
    // Any other count, zero included, is refused, so later code only deals with one or two
    // channels.
    if (reader.numChannels != 1 && reader.numChannels != 2)
        throw fileError ("cannot read " + name + ": it has " + std::to_string (reader.numChannels)
                         + " channels; mono and stereo are supported");
}

void requireReadableFile (const juce::File& file)
{
    const auto name = file.getFullPathName().toStdString();
    if (! file.existsAsFile())
        throw fileError ("cannot read " + name + ": no such file");
    if (! file.hasReadAccess())
        throw fileError ("cannot read " + name + ": permission denied");
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file, juce::AudioFormatManager& formats)
{
    requireReadableFile (file);
    const auto name = file.getFullPathName().toStdString();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        throw fileError ("cannot read " + name + ": not a WAV, AIFF or FLAC file");
    requireMonoOrStereo (*reader, name);
    return reader;
}

AudioInput::AudioInput (std::unique_ptr<juce::AudioFormatReader> r, ForwardWavStream* w, juce::String n)
    : reader (std::move (r)), wav (w), displayName (std::move (n))
{
}

AudioInput::AudioInput (AudioInput&&) noexcept = default;
AudioInput::~AudioInput() = default;

AudioInput AudioInput::fromFile (const juce::File& file)
{
    requireReadableFile (file);
    // Only the first four bytes are checked here; ForwardWavStream then checks the RIFF/WAVE
    // header fully and throws if it does not match.
    if (ForwardWavStream::startsLikeWav (file))
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw fileError ("cannot read " + file.getFullPathName().toStdString());
        auto input = fromWav (fd, true, file.getFullPathName());
        input.displayName = file.getFileName();
        return input;
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    AudioInput input (openInput (file, formats), nullptr, file.getFileName());
    input.length = input.reader->lengthInSamples;
    return input;
}

AudioInput AudioInput::fromStandardInput()
{
    return fromWav (STDIN_FILENO, false, "standard input");
}

AudioInput AudioInput::fromWav (int fd, bool ownsDescriptor, const juce::String& name)
{
    auto stream = std::make_unique<ForwardWavStream> (fd, ownsDescriptor, name);
    auto* wav = stream.get();
    // Ownership of the stream passes to the reader and wav stays a non-owning pointer; passing
    // true lets the reader delete the stream if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (stream.release(), true));
    if (reader == nullptr)
        throw fileError ("cannot read " + name.toStdString() + ": its WAV header is not one we can read");
    requireMonoOrStereo (*reader, name.toStdString());
    // This comes only after the reader has parsed the header: until then the stream ends at the
    // header, so parsing cannot consume samples.
    wav->startSamples();

    AudioInput input (std::move (reader), wav, name);
    // For example, stereo 24-bit gives 2 * 24 / 8 = 6 bytes a frame, so a declared 264600 bytes
    // gives a length of 44100.
    const auto bytesPerFrame = (juce::int64) input.reader->numChannels * input.reader->bitsPerSample / 8;
    if (const auto declared = wav->declaredSampleBytes())
        input.length = *declared / bytesPerFrame;
    // The reader never reads beyond its length; the end of the data is what stops it.
    input.reader->lengthInSamples = std::numeric_limits<juce::int64>::max() / 2;
    return input;
}

int AudioInput::read (juce::AudioBuffer<float>& buffer, int numSamples)
{
    // Clamps the request to what remains: with length 1000, position 900 and numSamples 256,
    // wanted is 100, and past the end it is 0.
    const auto wanted = length.has_value() ? (int) juce::jlimit<juce::int64> (0, numSamples, *length - position) : numSamples;
    buffer.clear (0, numSamples);
    if (wanted > 0)
        reader->read (&buffer, 0, wanted, position, true, true);

    int got = wanted;
    if (wav != nullptr)
    {
        const auto bytesPerFrame = (juce::int64) reader->numChannels * reader->bitsPerSample / 8;
        // Only whole frames the stream actually delivered count. With 4002 sample bytes at 4 bytes
        // a frame there are 1000 frames, so from position 0 with 1024 wanted, got is 1000 and the
        // trailing 2 bytes are dropped.
        got = (int) juce::jlimit<juce::int64> (0, wanted, wav->sampleBytesRead() / bytesPerFrame - position);
        if (got < wanted)
        {
            length = position + got; // the data has ended, perhaps inside a frame
            // Samples past got did not come from the input, so they are set to silence like the
            // rest of the block.
            buffer.clear (got, numSamples - got);
        }
    }
    position += got;
    return got;
}

} // namespace render
