#include "SharedPrefs.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sv
{
namespace
{
// Far more than any preferences domain needs; a bigger file is not ours.
constexpr off_t maxFileBytes = 64 * 1024;

// Long enough to ride out other writers (each holds the lock for one small write),
// short enough that a stopped process holding the lock cannot freeze a host's UI.
constexpr juce::uint32 lockWaitMs = 2000;

/** An exclusive flock on a lock file, held for the object's lifetime. */
class ScopedFileLock
{
public:
    explicit ScopedFileLock (const juce::String& path)
        : fd (::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644))
    {
        if (fd < 0)
            return;
        const auto start = juce::Time::getMillisecondCounter();
        while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            if ((errno != EWOULDBLOCK && errno != EINTR)
                || juce::Time::getMillisecondCounter() - start > lockWaitMs)
            {
                ::close (fd);
                fd = -1;
                return;
            }
            juce::Thread::sleep (1);
        }
    }

    ~ScopedFileLock()
    {
        if (fd >= 0)
            ::close (fd); // closing the descriptor releases the lock
    }

    bool held() const noexcept { return fd >= 0; }

private:
    int fd;
    JUCE_DECLARE_NON_COPYABLE (ScopedFileLock)
};

/** Moves size bytes with io (a read or write of the descriptor), resuming after
    interruptions and short transfers; false on an error or an early end of file. */
template <typename Io>
bool transferAll (Io io, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const auto n = io (done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

/** Writes text to a fresh file at tempPath, flushed to disk, then renames it to
    path, so the old version stays whole until the new one replaces it. */
bool replaceAtomically (const juce::String& path, const juce::String& tempPath, const std::string& text)
{
    const int fd = ::open (tempPath.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return false;
    const bool written = transferAll ([&] (size_t done) { return ::write (fd, text.data() + done, text.size() - done); },
                                      text.size())
                         && ::fsync (fd) == 0;
    const bool closed = ::close (fd) == 0;
    if (written && closed && ::rename (tempPath.toRawUTF8(), path.toRawUTF8()) == 0)
        return true;
    ::unlink (tempPath.toRawUTF8());
    return false;
}

std::optional<std::string> readSmallRegularFile (const juce::String& path)
{
    // O_NONBLOCK so that a FIFO put in the file's place cannot stall the caller.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;

    std::optional<std::string> result;
    struct stat info {};
    if (::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= maxFileBytes)
    {
        std::string text ((size_t) info.st_size, '\0');
        if (transferAll ([&] (size_t done) { return ::read (fd, text.data() + done, text.size() - done); },
                         text.size()))
            result = std::move (text);
    }
    ::close (fd);
    return result;
}
} // namespace

juce::File SharedPrefs::fileForDomain (const juce::String& domain)
{
    const auto fileName = domain + ".prefs";
    const auto override = juce::SystemStats::getEnvironmentVariable (folderVariable, {});
    if (override.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (override).getChildFile (fileName);

    // Relative values of XDG_CONFIG_HOME are invalid and ignored, as the base
    // directory rules say.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto config = juce::File::isAbsolutePath (xdg)
                            ? juce::File (xdg)
                            : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
    return config.getChildFile ("solvarin").getChildFile (fileName);
}

SharedPrefs::SharedPrefs (juce::File storeFile) : file (std::move (storeFile)) {}

SharedPrefs::Entries SharedPrefs::read() const
{
    if (const auto text = readSmallRegularFile (file.getFullPathName()))
        if (auto entries = parse (*text))
            return std::move (*entries);
    return {};
}

bool SharedPrefs::update (const std::function<void (Entries&)>& change)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    const auto path = file.getFullPathName();
    const ScopedFileLock lock (path + ".lock");
    if (! lock.held())
        return false;

    auto entries = read();
    change (entries);
    // One temporary name serves every writer: the lock lets only one write at a time.
    return replaceAtomically (path, path + ".tmp", format (entries));
}

std::optional<SharedPrefs::Entries> SharedPrefs::parse (std::string_view text)
{
    if (text.find ('\0') != std::string_view::npos || (! text.empty() && text.back() != '\n'))
        return std::nullopt;

    Entries entries;
    size_t lineStart = 0;
    while (lineStart < text.size())
    {
        const auto lineEnd = text.find ('\n', lineStart);
        const auto line = text.substr (lineStart, lineEnd - lineStart);
        const auto equals = line.find ('=');
        if (equals == 0 || equals == std::string_view::npos)
            return std::nullopt;
        const auto inserted = entries.emplace (std::string (line.substr (0, equals)),
                                               std::string (line.substr (equals + 1)));
        if (! inserted.second)
            return std::nullopt;
        lineStart = lineEnd + 1;
    }
    return entries;
}

std::string SharedPrefs::format (const Entries& entries)
{
    std::string text;
    for (const auto& [key, value] : entries)
    {
        // An entry that would not read back as itself is left out.
        const bool writable = ! key.empty() && key.find_first_of ("=\n") == std::string::npos
                              && value.find ('\n') == std::string::npos;
        if (writable)
            text += key + "=" + value + "\n";
    }
    return text;
}

std::optional<int> SharedPrefs::toInt32 (std::string_view text)
{
    const bool negative = ! text.empty() && text.front() == '-';
    const auto digits = negative ? text.substr (1) : text;
    if (digits.empty())
        return std::nullopt;

    long long magnitude = 0;
    for (const char c : digits)
    {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > (long long) INT_MAX + 1)
            return std::nullopt;
    }
    const auto value = negative ? -magnitude : magnitude;
    if (value > INT_MAX)
        return std::nullopt;
    return (int) value;
}

std::optional<int> SharedPrefs::intEntry (const Entries& entries, const std::string& key)
{
    const auto found = entries.find (key);
    return found != entries.end() ? toInt32 (found->second) : std::nullopt;
}

} // namespace sv
