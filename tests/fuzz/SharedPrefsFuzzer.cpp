// libFuzzer target: arbitrary bytes as the shared preferences file that other processes
// (or anything else) may have written. Reading must never fail hard, and whatever
// parses must survive a write and a read unchanged.
#include "FuzzerEntryPoints.h"
#include "link/SharedPrefs.h"

#include <cstdlib>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

const juce::File& storeFile()
{
    static const auto file = juce::File::createTempFile (".prefs");
    return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);

    const auto parsed = sv::SharedPrefs::parse (text);
    if (parsed.has_value())
        require (sv::SharedPrefs::parse (sv::SharedPrefs::format (*parsed)) == parsed);

    // The file path reads the same bytes the same way.
    storeFile().replaceWithData (data, size);
    const auto entries = sv::SharedPrefs (storeFile()).read();
    require (entries == parsed.value_or (sv::SharedPrefs::Entries {}));

    for (const auto& [key, value] : entries)
        if (const auto number = sv::SharedPrefs::toInt32 (value))
            require (std::strtoll (value.c_str(), nullptr, 10) == *number);
    return 0;
}
