#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace render
{

/** WAV read forward only from a file descriptor, made readable by the framework's WAV
    reader: standard input, and WAV files too, so both end where their samples really end.
    The header is read ahead up to the start of the samples and served first; the reader
    stops there because the stream reports its end. After startSamples() the samples
    stream on, so memory stays bounded whatever the length. A writer that could not go
    back to fill in the length (one writing to a pipe) marks it unknown; then, as when a
    file was cut short, the samples run until the end of the data. */
class ForwardWavStream : public juce::InputStream
{
public:
    /** Reads the header; throws CliError (file) naming the source when it is not WAV.
        Closes the descriptor at the end when it owns it. */
    ForwardWavStream (int fd, bool ownsDescriptor, const juce::String& name);
    ~ForwardWavStream() override;

    /** Whether the bytes begin as a WAV file does. */
    static bool startsLikeWav (const juce::File& file);

    /** From now on reads go on into the samples. */
    void startSamples() noexcept { samplesStarted = true; }

    /** Bytes of samples the header declares, or none when the writer left it unknown. */
    std::optional<juce::int64> declaredSampleBytes() const noexcept { return declaredBytes; }

    /** Bytes of samples delivered so far; below what was asked for once the stream has ended. */
    juce::int64 sampleBytesRead() const noexcept { return position - (juce::int64) header.getSize(); }

    juce::int64 getTotalLength() override { return samplesStarted ? -1 : (juce::int64) header.getSize(); }
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    const int fd;
    const bool ownsFd;
    const std::string name;
    juce::MemoryBlock header;
    std::optional<juce::int64> declaredBytes;
    juce::int64 position = 0;
    bool samplesStarted = false, ended = false;

    size_t readFully (void* dest, size_t bytes);
    void readHeader();
};

} // namespace render
