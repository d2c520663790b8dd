#include "PipeOutputStream.h"

#include <cerrno>
#include <unistd.h>

namespace render
{
namespace
{
constexpr size_t sendSize = 64 * 1024;        // bytes gathered before each write to the descriptor
constexpr juce::uint32 unknownSize = 0xffffffff; // what stream writers put in a size they cannot know
constexpr size_t riffSizeOffset = 4;          // the RIFF chunk's size follows its tag
constexpr size_t tagAndSize = 8;
} // namespace

PipeOutputStream::PipeOutputStream (int descriptor) : fd (descriptor) {}

PipeOutputStream::~PipeOutputStream()
{
    flush();
}

void PipeOutputStream::sendHeader (std::optional<juce::int64> sampleBytes)
{
    // The header ends with the data chunk's tag and size; the RIFF size counts everything after its own field.
    auto* bytes = held.data();
    const auto headerSize = (juce::int64) held.size();
    const auto riffSize = sampleBytes.has_value() ? headerSize - (juce::int64) tagAndSize + *sampleBytes + (*sampleBytes & 1)
                                                  : (juce::int64) unknownSize;
    const bool fits = sampleBytes.has_value() && riffSize < (juce::int64) unknownSize;
    const auto dataSize = fits ? (juce::uint32) *sampleBytes : unknownSize;
    const auto put = [bytes] (size_t offset, juce::uint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
    };
    put (riffSizeOffset, fits ? (juce::uint32) riffSize : unknownSize);
    put ((size_t) headerSize - 4, dataSize);
    headerSent = true;
    if (held.size() >= sendSize)
        flush();
}

bool PipeOutputStream::finish()
{
    if ((sampleBytesWritten & 1) != 0)
        writeByte (0);
    flush();
    finished = true;
    return ! failed;
}

void PipeOutputStream::flush()
{
    if (headerSent && held.size() > 0)
    {
        send (held.data(), held.size());
        held.clear();
    }
}

bool PipeOutputStream::setPosition (juce::int64 newPosition)
{
    // Only the writer's closing header rewrite seeks; after finish() it is let through and dropped.
    return finished || newPosition == position;
}

bool PipeOutputStream::write (const void* dataToWrite, size_t numberOfBytes)
{
    if (finished)
        return true;
    const auto* bytes = static_cast<const char*> (dataToWrite);
    held.insert (held.end(), bytes, bytes + numberOfBytes);
    position += (juce::int64) numberOfBytes;
    if (headerSent)
        sampleBytesWritten += (juce::int64) numberOfBytes;
    if (headerSent && held.size() >= sendSize)
        flush();
    return ! failed;
}

void PipeOutputStream::send (const void* data, size_t bytes)
{
    const auto* p = static_cast<const char*> (data);
    while (bytes > 0 && ! failed)
    {
        const auto n = ::write (fd, p, bytes);
        if (n > 0)
        {
            p += n;
            bytes -= (size_t) n;
        }
        else if (n < 0 && errno != EINTR)
            failed = true;
    }
}

} // namespace render
