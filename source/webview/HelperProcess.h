#pragma once

#include "FrameCodec.h"
#include "FrameWriter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <sys/types.h>

namespace sv
{
/** The web view helper program, running as a child process, and the socket to it.
    Frames from the helper arrive on a reader thread; frames to it go through a
    FrameWriter, so no call here waits for the helper. Destroying this closes the
    socket, which makes the helper exit, and reaps it. */
class HelperProcess
{
public:
    /** Called on the reader thread for each frame from the helper, in order; replies
        may be sent through the given process right away. */
    using FrameHandler = std::function<void (frames::Frame&&, HelperProcess&)>;

    /** Starts program with one end of a new socket pair as its descriptor 3; null when
        the socket or the process cannot be made. Message thread. */
    static std::unique_ptr<HelperProcess> start (const juce::File& program, FrameHandler onFrame);

    /** The helper program shipped beside the binary that holds this code: the plug-in's
        .so inside its bundle, or the Standalone executable. */
    static juce::File shippedProgram();

    ~HelperProcess();

    /** Sends a frame in order; never blocks. */
    void send (frames::Type type, std::string_view payload);
    /** Sends a frame that a newer sendLatest with the same key may replace while it still waits. */
    void sendLatest (frames::Type type, std::string_view payload, std::uint32_t key = 0);

    /** False once the helper has closed its end or sent garbage: it is gone. Any thread. */
    bool isConnected() const noexcept { return connected.load(); }

    pid_t getPid() const noexcept { return pid; }

private:
    HelperProcess (pid_t childPid, int socketFd, FrameHandler onFrame);
    void readFrames();
    void reap();

    /** Closes the socket last, after the writer and the reader have stopped using it. */
    struct OwnedFd
    {
        const int fd;
        ~OwnedFd();
    };

    const pid_t pid;
    const OwnedFd socket;
    const int fd = socket.fd;
    const FrameHandler handler;
    FrameWriter writer;
    std::atomic<bool> connected { true };
    std::thread reader;

    JUCE_DECLARE_NON_COPYABLE (HelperProcess)
};
} // namespace sv
