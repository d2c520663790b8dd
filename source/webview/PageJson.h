#pragma once

#include <juce_core/juce_core.h>

namespace sv
{
/** Reads the JSON text of one page message. The framework's JSON reader overflows
    (undefined behaviour) on a number whose integer part has more than 18 digits or
    whose exponent has more than 9 significant ones; the page never sends such a number,
    so text holding one is refused like any other text that is not JSON. */
class PageJson
{
public:
    /** The object or array the text holds; void for anything else or anything refused. */
    static juce::var parse (const juce::String& json);

    /** True when every number in the text is one the framework's reader takes; digits
        inside strings are text and do not count. The text is read character by
        character as the reader decodes it: it reads a stray UTF-8 continuation byte
        such as 0xB1 as the digit '1'. */
    static bool numbersFitTheReader (const juce::String& json);
};
} // namespace sv
