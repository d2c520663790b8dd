#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{

class AudioInput;
class PartialFile;
class PipeOutputStream;

/** Where a render's WAV goes: a file, written beside its target and moved into place
    only when complete, or standard output. */
class AudioOutput
{
public:
    /** Throws CliError (file) when the output cannot be opened for the input's format. */
    static AudioOutput toFile (const juce::File& target, const AudioInput& input, int bits);
    static AudioOutput toStandardOutput (const AudioInput& input, int bits);

    AudioOutput (AudioOutput&&) noexcept;
    ~AudioOutput();

    juce::AudioFormatWriter& writer() noexcept { return *wavWriter; }

    /** Completes the WAV and puts it in place; throws CliError (file) when that failed. */
    void commit();

private:
    AudioOutput (const juce::String& name, std::unique_ptr<PartialFile>, std::unique_ptr<juce::OutputStream>,
                 const AudioInput& input, int bits);

    juce::String displayName;
    std::unique_ptr<PartialFile> partial; // null for standard output
    PipeOutputStream* pipe = nullptr;     // owned by the writer; null for a file
    std::unique_ptr<juce::AudioFormatWriter> wavWriter;
};

} // namespace render
