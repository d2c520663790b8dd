/*
 * Serves a WAV from a descriptor that can only be read forward. The constructor reads everything
 * up to and including the data chunk's 8-byte header into memory. read serves those bytes first
 * and, only after startSamples, continues straight from the descriptor. position counts bytes
 * across both parts, which is why sampleBytesRead is position minus the header size. Once a read
 * returns nothing or fails, ended stays set.
 */
#include "ForwardWavStream.h"
#include "CliError.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace render
{
namespace
{
// Chunks before the samples hold metadata; anything larger is not WAV we can use.
constexpr juce::uint32 largestChunkBeforeSamples = 16 * 1024 * 1024;
// What stream writers put in a size field they cannot fill in.
constexpr juce::uint32 unknownSize = 0xffffffff;

bool isTag (const char* bytes, const char* tag) { return std::memcmp (bytes, tag, 4) == 0; }

bool isWavTag (const char* bytes) { return isTag (bytes, "RIFF") || isTag (bytes, "RF64"); }
} // namespace

ForwardWavStream::ForwardWavStream (int descriptor, bool ownsDescriptor, const juce::String& sourceName)
    : fd (descriptor), ownsFd (ownsDescriptor), name (sourceName.toStdString())
{
    try
    {
        readHeader();
    }
    catch (...)
    {
        // A destructor does not run when the constructor throws, so an owned descriptor is closed
        // here.
        if (ownsFd)
            ::close (fd);
        throw;
    }
}

ForwardWavStream::~ForwardWavStream()
{
    if (ownsFd)
        ::close (fd);
}

bool ForwardWavStream::startsLikeWav (const juce::File& file)
{
    char tag[4] = {};
    juce::FileInputStream in (file);
    return in.openedOk() && in.read (tag, sizeof (tag)) == (int) sizeof (tag) && isWavTag (tag);
}

size_t ForwardWavStream::readFully (void* dest, size_t bytes)
{
    size_t done = 0;
    while (done < bytes && ! ended)
    {
        const auto n = ::read (fd, static_cast<char*> (dest) + done, bytes - done);
        if (n > 0)
            done += (size_t) n;
        else if (n == 0 || errno != EINTR)
            ended = true;
    }
    return done;
}

void ForwardWavStream::readHeader()
{
    char riff[12];
    const auto notWav = [this] (const char* why) { return fileError ("cannot read " + name + ": " + why); };
    if (readFully (riff, sizeof (riff)) != sizeof (riff) || ! isWavTag (riff) || ! isTag (riff + 8, "WAVE"))
        throw notWav (fd == STDIN_FILENO ? "it is not WAV (standard input takes WAV only)" : "not a WAV file");
    // Some stream writers leave the overall size at 0; the reader would then see no chunks.
    if (juce::ByteOrder::littleEndianInt (riff + 4) == 0)
        std::memset (riff + 4, 0xff, 4);
    header.append (riff, sizeof (riff));

    for (;;)
    {
        char chunk[8];
        if (readFully (chunk, sizeof (chunk)) != sizeof (chunk))
            throw notWav ("the WAV data ends before its samples");
        header.append (chunk, sizeof (chunk));
        const auto size = juce::ByteOrder::littleEndianInt (chunk + 4);
        if (isTag (chunk, "data"))
        {
            // A size of 0 or the unknown marker leaves declaredBytes empty, so the samples run to
            // the end of the data.
            if (size != unknownSize && size != 0)
                declaredBytes = (juce::int64) size;
            // The header stops right after the data chunk's 8 bytes, so a position equal to its
            // size is the first sample byte.
            return;
        }
        if (size > largestChunkBeforeSamples)
            throw notWav ("the WAV data has an oversized chunk before its samples");
        // RIFF chunks are padded to an even length, so a size of 17 reads 18 bytes.
        const auto padded = (size_t) size + (size & 1);
        juce::HeapBlock<char> body (padded);
        if (readFully (body, padded) != padded)
            throw notWav ("the WAV data ends before its samples");
        header.append (body, padded);
    }
}

bool ForwardWavStream::isExhausted()
{
    // Before startSamples, the end of the header counts as the end of the stream.
    return samplesStarted ? ended : position >= (juce::int64) header.getSize();
}

int ForwardWavStream::read (void* destBuffer, int maxBytesToRead)
{
    auto* dest = static_cast<char*> (destBuffer);
    int done = 0;
    const auto headerSize = (juce::int64) header.getSize();
    if (position < headerSize)
    {
        done = (int) std::min<juce::int64> (maxBytesToRead, headerSize - position);
        std::memcpy (dest, static_cast<const char*> (header.getData()) + position, (size_t) done);
        position += done;
    }
    // Before startSamples, nothing past the header is read, however much is asked for.
    if (samplesStarted && done < maxBytesToRead)
    {
        const auto more = (int) readFully (dest + done, (size_t) (maxBytesToRead - done));
        position += more;
        done += more;
    }
    return done;
}

bool ForwardWavStream::setPosition (juce::int64 newPosition)
{
    if (! samplesStarted)
    {
        // While the reader parses the header it may jump about inside it; past it is the end.
        position = juce::jlimit<juce::int64> (0, (juce::int64) header.getSize(), newPosition);
        return true;
    }
    // Once samples are streaming, going back is impossible; a forward move reads and discards the
    // bytes between.
    if (newPosition < position)
        return false;
    char skipped[4096];
    while (position < newPosition && ! ended)
        position += (juce::int64) readFully (skipped, (size_t) std::min<juce::int64> (sizeof (skipped), newPosition - position));
    // This is false when the data ended before the new position was reached.
    return position == newPosition;
}

} // namespace render
