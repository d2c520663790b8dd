#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace sv
{
/** Reads the JSON text of one page message. The framework's JSON reader overflows
    (undefined behaviour) on a number whose integer part has more than 18 digits or
    whose exponent has more than 9 significant ones; the page never sends such a number,
    so text holding one is refused like any other text that is not JSON. Text that is
    not well-formed UTF-8 is refused first: the reader steps over a malformed sequence
    differently from how it decodes one, so no screen could see the text as it does. */
class PageJson
{
public:
    /** The object or array the text holds; void for anything else or anything refused. */
    static juce::var parse (const juce::String& json);

    /** True for well-formed UTF-8: no stray or missing continuation bytes, no overlong
        forms, no surrogates, nothing above U+10FFFF. */
    static bool isWellFormedUtf8 (std::string_view bytes);

    /** True when every number in well-formed text is one the framework's reader takes;
        digits inside strings are text and do not count. Every byte of a multi-byte
        character is 0x80 or above, so the syntax is read byte by byte. */
    static bool numbersFitTheReader (std::string_view json);
};
} // namespace sv
