#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace render
{

/** WAV going out through a file descriptor that cannot seek (standard output). The
    framework's WAV writer writes its header first with no length and rewrites it at the
    end, which a pipe cannot take; so the header is held back until sendHeader() fills in
    the sizes, known in advance because the output is as long as the input. Once
    finish() has run, the writer's closing rewrite goes nowhere. */
class PipeOutputStream : public juce::OutputStream
{
public:
    explicit PipeOutputStream (int fd);
    ~PipeOutputStream() override;

    /** Sends the held-back header with its sizes set for sampleBytes of samples, or marked
        unknown (as stream writers do) when the length is not known ahead. */
    void sendHeader (std::optional<juce::int64> sampleBytes);

    /** After the last sample: pads an odd length as WAV wants, sends everything on and
        drops whatever is written after. False when the output could not be written. */
    bool finish();

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* dataToWrite, size_t numberOfBytes) override;

private:
    const int fd;
    std::vector<char> held;  // the header until sendHeader(), then the bytes not yet sent
    juce::int64 position = 0, sampleBytesWritten = 0;
    bool headerSent = false, finished = false, failed = false;

    void send (const void* data, size_t bytes);
};

} // namespace render
