#pragma once

// The wire format between the plug-in and its web view helper: each frame is a 4-byte
// little-endian length (of what follows), one type byte and the payload. Plain C++ so
// that the helper program, which does not link the framework, shares it.

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include <sys/socket.h>

namespace sv::frames
{
// One helper serves every editor of a host process; each editor's view has a number, and
// the frames about one view start with it (see withId).
enum class Type : std::uint8_t
{
    // plug-in -> helper
    openView = 'O',         ///< payload: view id
    closeView = 'C',        ///< payload: view id
    loadPage = 'L',         ///< payload: view id, the address to show
    evaluate = 'J',         ///< payload: view id, a script, evaluated without waiting for a result
    showView = 'S',         ///< payload: view id, '1' to show the page, '0' to hide it
    largestSize = 'Z',      ///< payload: view id, "width height": the largest the view may grow, in device pixels
    resourceAnswer = 'A',   ///< payload: request id, MIME length, MIME type, body (no MIME: not found)
    // helper -> plug-in
    ready = 'W',            ///< payload: view id, the X window id of the view's plug in decimal
    event = 'E',            ///< payload: view id, JSON {"eventId": name, "payload": value} from the page
    resourceRequest = 'Q',  ///< payload: request id, then the requested path
};

/** Frames larger than this are a broken peer, not a message. */
constexpr std::uint32_t maxFrameBytes = 16u * 1024u * 1024u;

inline void appendU32 (std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back (static_cast<char> ((v >> (8 * i)) & 0xffu));
}

inline std::uint32_t readU32 (std::string_view in, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t> (static_cast<unsigned char> (in[at + (std::size_t) i])) << (8 * i);
    return v;
}

/** One complete frame, ready to be written to the socket. */
inline std::string encode (Type type, std::string_view payload)
{
    std::string out;
    out.reserve (payload.size() + 5);
    appendU32 (out, static_cast<std::uint32_t> (payload.size() + 1));
    out.push_back (static_cast<char> (type));
    out.append (payload);
    return out;
}

/** Payload of a view's frame, a resource request or an answer: the id followed by the rest. */
inline std::string withId (std::uint32_t id, std::string_view rest)
{
    std::string out;
    appendU32 (out, id);
    out.append (rest);
    return out;
}

/** Payload of a resource answer; an empty MIME type means "not found". */
inline std::string resourceAnswer (std::uint32_t id, std::string_view mimeType, std::string_view body)
{
    std::string rest;
    appendU32 (rest, static_cast<std::uint32_t> (mimeType.size()));
    rest.append (mimeType);
    rest.append (body);
    return withId (id, rest);
}

/** Writes all of bytes to a socket, waiting as needed; false once the peer is gone. */
inline bool sendAll (int fd, std::string_view bytes)
{
    std::size_t done = 0;

    while (done < bytes.size())
    {
        const auto n = ::send (fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (std::size_t) n;
    }
    return true;
}

struct Frame
{
    Type type {};
    std::string payload;
};

/** Collects bytes as they arrive and hands out complete frames in order. */
class Decoder
{
public:
    void append (const char* data, std::size_t size) { buffer.append (data, size); }

    /** Takes the next complete frame; false when none is complete yet or the stream is broken. */
    bool next (Frame& frame)
    {
        if (broken || buffer.size() - readPos < 4)
            return false;

        const auto length = readU32 (buffer, readPos);
        if (length == 0 || length > maxFrameBytes)
        {
            broken = true;
            return false;
        }

        if (buffer.size() - readPos < 4 + (std::size_t) length)
            return false;

        frame.type = static_cast<Type> (buffer[readPos + 4]);
        frame.payload.assign (buffer, readPos + 5, length - 1);
        readPos += 4 + length;

        // Drop what has been read once it is worth the copy, so a steady stream
        // never lets the buffer grow.
        if (readPos == buffer.size() || readPos > 65536)
        {
            buffer.erase (0, readPos);
            readPos = 0;
        }
        return true;
    }

    /** True once a length outside 1..maxFrameBytes has been seen: the peer must be dropped. */
    bool isBroken() const { return broken; }

private:
    std::string buffer;
    std::size_t readPos = 0;
    bool broken = false;
};
} // namespace sv::frames
