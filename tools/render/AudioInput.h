#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

namespace render
{

class ForwardWavStream;

/** Opens a WAV, AIFF or FLAC file, mono or stereo; throws CliError (file) naming the
    file and what is wrong with it. */
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file, juce::AudioFormatManager& formats);

/** The audio a render reads from start to end: a file, or WAV on standard input. WAV,
    from a file or a pipe, is read forward to where its samples end, whatever its header
    says the length is. */
class AudioInput
{
public:
    /** Throws CliError (file) when the file or stream cannot be read. */
    static AudioInput fromFile (const juce::File& file);
    static AudioInput fromStandardInput();

    AudioInput (AudioInput&&) noexcept;
    ~AudioInput();

    /** Fills the buffer's first numSamples with the next samples and silence past the end;
        returns how many samples came from the input. */
    int read (juce::AudioBuffer<float>& buffer, int numSamples);

    const juce::AudioFormatReader& format() const noexcept { return *reader; }

    /** Samples in the input when known ahead (a stream may not say). */
    std::optional<juce::int64> knownLength() const noexcept { return length; }

    /** For messages: the file's name, or "standard input". */
    const juce::String& name() const noexcept { return displayName; }

private:
    AudioInput (std::unique_ptr<juce::AudioFormatReader>, ForwardWavStream*, juce::String name);

    /** WAV read forward to the end of its samples; takes over the descriptor when owned. */
    static AudioInput fromWav (int fd, bool ownsDescriptor, const juce::String& name);

    std::unique_ptr<juce::AudioFormatReader> reader;
    ForwardWavStream* wav; // owned by the reader; null for AIFF and FLAC
    std::optional<juce::int64> length;
    juce::int64 position = 0;
    juce::String displayName;
};

} // namespace render
