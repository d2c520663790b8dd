#include "HelperProcess.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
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

/** Spawns program with childFd as its descriptor 3 and errorFd as its standard error;
    returns the pid, or -1 with the reason in error. */
pid_t spawnWithSocket (const juce::File& program, int childFd, int errorFd, int& error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_adddup2 (&actions, childFd, helperSocketFd);
    posix_spawn_file_actions_adddup2 (&actions, errorFd, STDERR_FILENO);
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
    error = posix_spawn (&pid, path.c_str(), &actions, &attributes, argv, environ);
    if (error != 0)
        pid = -1;

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);
    return pid;
}

void closeAll (std::initializer_list<int> fds)
{
    for (const int fd : fds)
        if (fd >= 0)
            close (fd);
}

/** Writes all of text to our own standard error, as the helper would have. */
void passOn (const char* text, std::size_t size)
{
    while (size > 0)
    {
        const auto n = write (STDERR_FILENO, text, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text += n;
        size -= (std::size_t) n;
    }
}
} // namespace

std::unique_ptr<HelperProcess> HelperProcess::start (const juce::File& program, FrameHandler onFrame, EndHandler onEnd,
                                                     int* spawnError)
{
    const auto fail = [&] (int reason) -> std::unique_ptr<HelperProcess>
    {
        if (spawnError != nullptr)
            *spawnError = reason;
        return nullptr;
    };

    int sockets[2], errorPipe[2];
    if (socketpair (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return fail (errno);
    if (pipe2 (errorPipe, O_CLOEXEC) != 0)
    {
        const int error = errno;
        closeAll ({ sockets[0], sockets[1] });
        return fail (error);
    }
    // Only our end: the helper's standard error blocks as any would.
    fcntl (errorPipe[0], F_SETFL, O_NONBLOCK);

    const int childFd = moveAboveHelperFd (sockets[1]);
    const int childErrorFd = moveAboveHelperFd (errorPipe[1]);
    int error = EMFILE;
    const pid_t pid = childFd < 0 || childErrorFd < 0 ? -1 : spawnWithSocket (program, childFd, childErrorFd, error);
    closeAll ({ childFd, childErrorFd });

    if (pid < 0)
    {
        closeAll ({ sockets[0], errorPipe[0] });
        return fail (error);
    }

    return std::unique_ptr<HelperProcess> (new HelperProcess (pid, sockets[0], errorPipe[0], std::move (onFrame), std::move (onEnd)));
}

juce::File HelperProcess::shippedProgram()
{
    Dl_info info {};
    link_map* binary = nullptr;
    if (dladdr1 (reinterpret_cast<void*> (&HelperProcess::shippedProgram), &info, reinterpret_cast<void**> (&binary),
                 RTLD_DL_LINKMAP)
            == 0
        || binary == nullptr)
        return {};

    // The executable's own entry has no name: the loader reports the name it was started by,
    // which is a bare "Kelvane" when the shell found it on PATH.
    if (binary->l_name == nullptr || binary->l_name[0] == '\0')
        return programFor (juce::File ("/proc/self/exe").getLinkedTarget());

    return programFor (juce::File (juce::String::fromUTF8 (binary->l_name)));
}

juce::File HelperProcess::programFor (const juce::File& binary)
{
    const auto beside = binary.getSiblingFile (programName);
    const auto inLibexec = binary.getParentDirectory().getSiblingFile ("libexec").getChildFile ("kelvane").getChildFile (programName);
    return ! beside.existsAsFile() && inLibexec.existsAsFile() ? inLibexec : beside;
}

HelperProcess::HelperProcess (pid_t childPid, int socketFd, int errorFd, FrameHandler onFrame, EndHandler onEnd)
    : pid (childPid), socket { socketFd }, errorPipe { errorFd }, handler (std::move (onFrame)),
      endHandler (std::move (onEnd)), writer (socketFd), reader ([this] { readFrames(); })
{
}

HelperProcess::~HelperProcess()
{
    // Wakes the reader and the writer and tells the helper to exit.
    closing = true;
    shutdown (fd, SHUT_RDWR);
    if (reader.joinable())
        reader.join();
    if (! reaped)
        reap();
}

HelperProcess::OwnedFd::~OwnedFd()
{
    close (fd);
}

HelperProcess::Ending HelperProcess::finish()
{
    reader.join();
    const auto status = reap();
    return { status, errorTail };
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
    pollfd watched[2] = { { fd, POLLIN, 0 }, { errorPipe.fd, POLLIN, 0 } };

    for (;;)
    {
        if (poll (watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }

        // A negative descriptor is skipped: the helper's standard error has closed.
        if (watched[1].revents != 0 && ! readErrorOutput())
            watched[1].fd = -1;
        if (watched[0].revents == 0)
            continue;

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

    // The socket closes as the helper exits, after anything it wrote on the way out.
    readErrorOutput();
    if (! closing && endHandler != nullptr)
        endHandler();
}

bool HelperProcess::readErrorOutput()
{
    char buffer[4096];
    for (;;)
    {
        const auto n = read (errorPipe.fd, buffer, sizeof (buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN;
        if (n == 0)
            return false;

        passOn (buffer, (std::size_t) n);
        errorTail.append (buffer, (std::size_t) n);
        if (errorTail.size() > errorTailBytes)
            errorTail.erase (0, errorTail.size() - errorTailBytes);
    }
}

int HelperProcess::reap()
{
    reaped = true;
    int status = 0;

    // The helper leaves as soon as it sees the socket close; give it a moment to
    // tear WebKit down before insisting.
    for (int waitedMs = 0; waitedMs < 2000; waitedMs += 5)
    {
        const auto result = waitpid (pid, &status, WNOHANG);
        if (result == pid || (result < 0 && errno == ECHILD))
            return status;
        usleep (5000);
    }

    kill (pid, SIGKILL);
    waitpid (pid, &status, 0);
    return status;
}
} // namespace sv
