#include "HelperProcess.h"

#include <cerrno>
#include <csignal>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sv
{
namespace
{
constexpr int helperSocketFd = 3;
constexpr const char* programName = "kelvane-webview";

// dup2 onto the same number keeps close-on-exec set, so the child's end must not
// already be descriptor 3.
int moveAboveHelperFd (int fd)
{
    if (fd > helperSocketFd)
        return fd;
    const int moved = fcntl (fd, F_DUPFD_CLOEXEC, helperSocketFd + 1);
    close (fd);
    return moved;
}

pid_t spawnWithSocket (const juce::File& program, int childFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, childFd, helperSocketFd);
    // The host's own descriptors are none of the helper's business.
    posix_spawn_file_actions_addclosefrom_np (&actions, helperSocketFd + 1);

    // A host thread may block signals; the helper starts with the defaults.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const auto path = program.getFullPathName().toStdString();
    char* const argv[] = { const_cast<char*> (path.c_str()), nullptr };

    pid_t pid = -1;
    if (posix_spawn (&pid, path.c_str(), &actions, &attributes, argv, environ) != 0)
        pid = -1;

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}
} // namespace

std::unique_ptr<HelperProcess> HelperProcess::start (const juce::File& program, FrameHandler onFrame)
{
    int fds[2];
    if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return nullptr;

    const int childFd = moveAboveHelperFd (fds[1]);
    const pid_t pid = childFd < 0 ? -1 : spawnWithSocket (program, childFd);
    if (childFd >= 0)
        close (childFd);

    if (pid < 0)
    {
        close (fds[0]);
        return nullptr;
    }

    return std::unique_ptr<HelperProcess> (new HelperProcess (pid, fds[0], std::move (onFrame)));
}

juce::File HelperProcess::shippedProgram()
{
    Dl_info info {};
    if (dladdr (reinterpret_cast<void*> (&HelperProcess::shippedProgram), &info) == 0 || info.dli_fname == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (info.dli_fname)).getSiblingFile (programName);
}

HelperProcess::HelperProcess (pid_t childPid, int socketFd, FrameHandler onFrame)
    : pid (childPid), socket { socketFd }, handler (std::move (onFrame)), writer (socketFd),
      reader ([this] { readFrames(); })
{
}

HelperProcess::~HelperProcess()
{
    // Wakes the reader and the writer and tells the helper to exit.
    shutdown (fd, SHUT_RDWR);
    reader.join();
    reap();
}

HelperProcess::OwnedFd::~OwnedFd()
{
    close (fd);
}

void HelperProcess::send (frames::Type type, std::string_view payload)
{
    writer.post (frames::encode (type, payload));
}

void HelperProcess::sendLatest (frames::Type type, std::string_view payload, std::uint32_t key)
{
    writer.postLatest (frames::encode (type, payload), key);
}

void HelperProcess::readFrames()
{
    frames::Decoder decoder;
    frames::Frame frame;
    char buffer[65536];

    for (;;)
    {
        const auto n = recv (fd, buffer, sizeof (buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;

        decoder.append (buffer, (std::size_t) n);
        while (decoder.next (frame))
            handler (std::move (frame), *this);

        if (decoder.isBroken())
            break;
    }
    connected = false;
}

void HelperProcess::reap()
{
    // The helper leaves as soon as it sees the socket close; give it a moment to
    // tear WebKit down before insisting.
    for (int waitedMs = 0; waitedMs < 2000; waitedMs += 5)
    {
        const auto result = waitpid (pid, nullptr, WNOHANG);
        if (result == pid || (result < 0 && errno == ECHILD))
            return;
        usleep (5000);
    }

    kill (pid, SIGKILL);
    waitpid (pid, nullptr, 0);
}
} // namespace sv
