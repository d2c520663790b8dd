#pragma once

#include "FrameCodec.h"
#include "FrameWriter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <sys/types.h>

namespace sv
{
/** The web view helper program, running as a child process, and the socket to it.
    Frames from the helper arrive on a reader thread; frames to it go through a
    FrameWriter, so no call here waits for the helper. The helper's standard error is
    passed on to ours, and its last lines are kept to say why it ended. Destroying this
    closes the socket, which makes the helper exit, and reaps it. */
class HelperProcess
{
public:
    /** Called on the reader thread for each frame from the helper, in order; replies
        may be sent through the given process right away. */
    using FrameHandler = std::function<void (frames::Frame&&, HelperProcess&)>;
    /** Called once on the reader thread when the helper has gone (its socket closed or
        it sent garbage), after its last frame; not called when this object closes it. */
    using EndHandler = std::function<void()>;

    /** How a helper run ended. */
    struct Ending
    {
        int waitStatus = 0;      ///< as waitpid reports it
        std::string errorOutput; ///< the end of what the helper wrote to its standard error
    };

    /** Starts program with one end of a new socket pair as its descriptor 3; null when
        the socket or the process cannot be made, with the reason's errno in spawnError
        when given. Message thread. */
    static std::unique_ptr<HelperProcess> start (const juce::File& program, FrameHandler onFrame, EndHandler onEnd,
                                                 int* spawnError = nullptr);

    /** The helper program shipped with the binary that holds this code: the plug-in's
        .so inside its bundle, or the Standalone executable. */
    static juce::File shippedProgram();

    /** Where binary finds its helper: beside it (a bundle, or a user's ~/.local/bin), else
        in the system's libexec folder next to the binary's folder (the Debian package's
        /usr/bin/Kelvane uses /usr/libexec/kelvane/kelvane-webview). When neither exists,
        the one beside it, which the missing-helper message names. */
    static juce::File programFor (const juce::File& binary);

    ~HelperProcess();

    /** Sends a frame in order; never blocks. */
    void send (frames::Type type, std::string_view payload);
    /** Sends a frame that a newer sendLatest with the same key may replace while it still waits. */
    void sendLatest (frames::Type type, std::string_view payload, std::uint32_t key = 0);

    /** After the end handler ran: waits for the helper to exit (killing it if it lingers)
        and says how it ended. Call once. */
    Ending finish();

    pid_t getPid() const noexcept { return pid; }

    /** How much of the helper's standard error is kept. */
    static constexpr std::size_t errorTailBytes = 4096;

private:
    HelperProcess (pid_t childPid, int socketFd, int errorFd, FrameHandler onFrame, EndHandler onEnd);
    void readFrames();
    bool readErrorOutput();
    int reap();

    /** Closes the socket last, after the writer and the reader have stopped using it. */
    struct OwnedFd
    {
        const int fd;
        ~OwnedFd();
    };

    const pid_t pid;
    const OwnedFd socket, errorPipe;
    const int fd = socket.fd;
    const FrameHandler handler;
    const EndHandler endHandler;
    std::string errorTail; // reader thread until it has been joined
    std::atomic<bool> closing { false };
    bool reaped = false;
    FrameWriter writer;
    std::thread reader;

    JUCE_DECLARE_NON_COPYABLE (HelperProcess)
};
} // namespace sv
