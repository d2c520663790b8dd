#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sv
{

/** A per-user key-value file that several processes read and write at the same time.

    The file holds one "key=value" line per entry. Writers take an inter-process lock
    (flock on a lock file beside it), write a temporary file and rename it over the old
    one, so a reader without any lock always sees one whole version of the file. A file
    that does not parse as a whole (not ours, truncated, binary) reads as empty.

    Every call does file I/O: message thread or set-up threads only, never the audio
    thread. */
class SharedPrefs
{
public:
    using Entries = std::map<std::string, std::string>;

    /** Environment variable naming the folder that holds the preferences files in
        place of the user's configuration folder (tests use it to stay out of the
        user's real preferences). */
    static constexpr const char* folderVariable = "SOLVARIN_PREFS_DIR";

    /** The file for a preferences domain: "<folder>/<domain>.prefs", where folder is
        $SOLVARIN_PREFS_DIR if set, else "$XDG_CONFIG_HOME/solvarin" if that is an
        absolute path, else "~/.config/solvarin". */
    static juce::File fileForDomain (const juce::String& domain);

    explicit SharedPrefs (juce::File storeFile);

    /** The file's entries as they are now; empty when the file is missing, too large,
        not a regular file or not a well-formed entry list. */
    [[nodiscard]] Entries read() const;

    /** Reads the entries under the lock, lets change edit them and writes the result
        atomically. Returns false (leaving the file as it was) when the lock cannot be
        had within a couple of seconds or the file cannot be written. */
    bool update (const std::function<void (Entries&)>& change);

    /** Parses a whole file: every line "key=value" ended by a newline, keys not empty
        and unique, no NUL bytes. Anything else yields nothing. */
    static std::optional<Entries> parse (std::string_view text);

    /** The text that parse() turns back into entries. */
    static std::string format (const Entries& entries);

    /** An optional minus sign and decimal digits whose value fits a 32-bit signed
        integer exactly; nothing else (no spaces, fractions, exponents, plus signs). */
    static std::optional<int> toInt32 (std::string_view text);

    /** The entry's value as an exact 32-bit integer, if it is one. */
    static std::optional<int> intEntry (const Entries& entries, const std::string& key);

    const juce::File& getFile() const noexcept { return file; }

private:
    juce::File file;
};

} // namespace sv
