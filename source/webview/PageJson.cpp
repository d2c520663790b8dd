#include "PageJson.h"

#include <string>

namespace sv
{
juce::var PageJson::parse (const juce::String& json)
{
    juce::var result;
    if (! numbersFitTheReader (json) || juce::JSON::parse (json, result).failed())
        return {};
    return result;
}

bool PageJson::numbersFitTheReader (const juce::String& text)
{
    constexpr size_t integerDigits = 18, exponentDigits = 9;
    const auto isExponentMark = [] (char32_t c) { return c == 'e' || c == 'E'; };

    // Decoded as the reader decodes, up to where it stops. (Iterating the String would
    // step over the terminator after a malformed lead byte such as 0xFF.)
    std::u32string characters;
    for (auto reader = text.getCharPointer(); const auto c = reader.getAndAdvance();)
        characters.push_back ((char32_t) c);
    const std::u32string_view json (characters);

    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i)
    {
        const auto c = json[i];
        if (inString)
        {
            if (c == '\\')
                ++i; // the escaped character is text too
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
        {
            inString = true;
            continue;
        }
        if (c < '0' || c > '9')
            continue;

        // A run of digits; what stands before it says which part of a number it is.
        const auto end = std::min (json.find_first_not_of (U"0123456789", i), json.size());
        const auto run = json.substr (i, end - i);
        const auto before = i > 0 ? json[i - 1] : U'\0';
        const bool exponent = isExponentMark (before)
                           || ((before == '+' || before == '-') && i > 1 && isExponentMark (json[i - 2]));
        if (exponent)
        {
            if (run.size() - std::min (run.find_first_not_of (U'0'), run.size()) > exponentDigits)
                return false;
        }
        else if (before != '.' && run.size() > integerDigits)
        {
            return false;
        }
        i = end - 1;
    }
    return true;
}
} // namespace sv
