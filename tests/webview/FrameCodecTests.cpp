/*
 * Exercises the length-prefixed frame format and the FrameWriter that sends it over a socket.
 * encode builds frames, and Decoder reassembles them from bytes appended in pieces of any size,
 * marking itself broken on an impossible length. The writer test fills a Unix socket pair with one
 * large frame so that later frames must wait inside the writer, which shows the order in which
 * they leave and which latest-only frames get replaced.
 */
#include "webview/FrameCodec.h"
#include "webview/FrameWriter.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

namespace frames = sv::frames;

TEST (FrameCodec, FramesSurviveAnySplitOfTheStream)
{
    // Three frames: one with script text, one with an empty payload, and a resource answer whose
    // body is far larger than every chunk size but the whole stream.
    const std::string stream = frames::encode (frames::Type::evaluate, "SV.setGR(1.00);")
                             + frames::encode (frames::Type::event, "")
                             + frames::encode (frames::Type::resourceAnswer, frames::resourceAnswer (7, "text/html", std::string (70000, 'x')));

    // Chunks of 1 and 3 bytes split the length prefixes themselves; 4096 splits the 70000-byte
    // body; the whole stream arrives in one append.
    for (const std::size_t chunk : { (std::size_t) 1, (std::size_t) 3, (std::size_t) 4096, stream.size() })
    {
        SCOPED_TRACE (chunk);
        frames::Decoder decoder;
        std::vector<frames::Frame> got;
        for (std::size_t at = 0; at < stream.size(); at += chunk)
        {
            decoder.append (stream.data() + at, std::min (chunk, stream.size() - at));
            // The decoder is drained after every append, since one append can complete several
            // frames or none.
            for (frames::Frame f; decoder.next (f);)
                got.push_back (f);
        }

        ASSERT_EQ (got.size(), 3u);
        EXPECT_EQ (got[0].type, frames::Type::evaluate);
        EXPECT_EQ (got[0].payload, "SV.setGR(1.00);");
        EXPECT_EQ (got[1].payload, "");
        // The resource answer's payload starts with the id 7 and the 9 bytes of "text/html", then
        // the type and body: 8 + 9 + 70000 bytes.
        EXPECT_EQ (frames::readU32 (got[2].payload, 0), 7u);
        EXPECT_EQ (frames::readU32 (got[2].payload, 4), 9u);
        EXPECT_EQ (got[2].payload.size(), 8u + 9u + 70000u);
        EXPECT_FALSE (decoder.isBroken());
    }
}

TEST (FrameCodec, ImpossibleLengthsBreakTheStream)
{
    // A length of zero and one just over maxFrameBytes must both make next fail and leave the
    // decoder broken.
    for (const std::uint32_t length : { 0u, frames::maxFrameBytes + 1 })
    {
        std::string bytes;
        frames::appendU32 (bytes, length);
        bytes += "J.....";
        frames::Decoder decoder;
        decoder.append (bytes.data(), bytes.size());
        frames::Frame f;
        EXPECT_FALSE (decoder.next (f));
        EXPECT_TRUE (decoder.isBroken());
    }
}

// The writer must let the message thread go on while the helper reads nothing, and a
// newer meter push replaces one still waiting without overtaking other frames.
TEST (FrameWriter, NeverWaitsForAStalledReaderAndReplacesOnlyWaitingLatestFrames)
{
    int fds[2];
    ASSERT_EQ (socketpair (AF_UNIX, SOCK_STREAM, 0, fds), 0);

    {
        sv::FrameWriter writer (fds[0]);
        // The reader reads nothing yet, so the 4 MiB frame fills the socket and each post after it
        // must return at once while its frame waits.
        writer.post (frames::encode (frames::Type::evaluate, std::string (4u << 20, 'z'))); // fills the socket
        writer.post (frames::encode (frames::Type::evaluate, "A"));
        writer.postLatest (frames::encode (frames::Type::evaluate, "meter 1"));
        writer.postLatest (frames::encode (frames::Type::evaluate, "meter 2"));
        writer.post (frames::encode (frames::Type::evaluate, "B"));
        writer.postLatest (frames::encode (frames::Type::evaluate, "meter 3"));
        writer.postLatest (frames::encode (frames::Type::evaluate, "meter 4"));
        // Another view's meters never replace this one's.
        writer.postLatest (frames::encode (frames::Type::evaluate, "other 1"), 7);
        // A key of 7 puts these in their own slot, so they replace each other but never the
        // default key's meters.
        writer.postLatest (frames::encode (frames::Type::evaluate, "other 2"), 7);

        frames::Decoder decoder;
        std::vector<std::string> got;
        char buffer[65536];
        // read blocks until bytes arrive, and the loop stops once all six expected frames are
        // decoded.
        while (got.size() < 6)
        {
            const auto n = read (fds[1], buffer, sizeof (buffer));
            ASSERT_GT (n, 0);
            decoder.append (buffer, (std::size_t) n);
            for (frames::Frame f; decoder.next (f);)
                got.push_back (f.payload.size() > 100 ? "big" : f.payload);
        }
        // meter 2 replaced meter 1 in its place; meter 3 came after B, so replacing meter 2 would
        // have put it ahead of B, and instead meter 4 replaced meter 3.
        EXPECT_EQ (got, (std::vector<std::string> { "big", "A", "meter 2", "B", "meter 4", "other 2" }));
    }

    // The descriptors are closed only after the writer's block has ended and the writer is
    // destroyed.
    close (fds[0]);
    close (fds[1]);
}
