/*
 * Checks a page message's JSON text in three stages and only then turns it into a var: the raw
 * UTF-8 bytes must decode cleanly, no digit run outside a string may exceed the reader's limits,
 * and juce::JSON::parse must succeed. Failing any stage gives the same void result. Both checks
 * are stateless scans over the String's bytes.
 */
#include "PageJson.h"

namespace sv
{
juce::var PageJson::parse (const juce::String& json)
{
    const std::string_view bytes (json.toRawUTF8(), json.getNumBytesAsUTF8());
    juce::var result;
    // The reader runs only on text that both byte scans accepted.
    if (! isWellFormedUtf8 (bytes) || ! numbersFitTheReader (bytes) || juce::JSON::parse (json, result).failed())
        return {};
    return result;
}

bool PageJson::isWellFormedUtf8 (std::string_view bytes)
{
    const auto isContinuation = [] (unsigned char b) { return (b & 0xc0) == 0x80; };
    for (size_t i = 0; i < bytes.size();)
    {
        const auto lead = (unsigned char) bytes[i];
        size_t extra = 0;
        char32_t lowest = 0;
        char32_t code = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // The lead byte fixes the continuation count, the lowest code point that count may encode,
        // and the payload bits. For C3 A9, code starts at 0x03 and becomes (0x03 << 6) | 0x29 =
        // 0xE9, which is at least 0x80.
        if ((lead & 0xe0) == 0xc0)
            extra = 1, lowest = 0x80, code = lead & 0x1fu;
        else if ((lead & 0xf0) == 0xe0)
            extra = 2, lowest = 0x800, code = lead & 0x0fu;
        else if ((lead & 0xf8) == 0xf0)
            extra = 3, lowest = 0x10000, code = lead & 0x07u;
        else
            return false; // a continuation byte without a lead, or 0xf8 and above

        // The remaining size counts the lead byte too, so it must exceed extra. With 2 bytes left
        // and extra 2, one continuation byte is missing.
        if (bytes.size() - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k)
        {
            const auto next = (unsigned char) bytes[i + k];
            if (! isContinuation (next))
                return false;
            code = (code << 6) | (next & 0x3fu);
        }
        // This refuses overlong forms and values beyond Unicode. C0 80 decodes to 0, below 0x80,
        // and F4 90 80 80 decodes to 0x110000.
        if (code < lowest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

bool PageJson::numbersFitTheReader (std::string_view json)
{
    constexpr size_t integerDigits = 18, exponentDigits = 9;
    const auto isExponentMark = [] (char c) { return c == 'e' || c == 'E'; };

    bool inString = false;
    for (size_t i = 0; i < json.size(); ++i)
    {
        const auto c = json[i];
        if (inString)
        {
            // Skipping the escaped character keeps an escaped quote from ending the string.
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
        const auto end = std::min (json.find_first_not_of ("0123456789", i), json.size());
        const auto run = json.substr (i, end - i);
        const auto before = i > 0 ? json[i - 1] : '\0';
        // For "1e+0000000012" the run "0000000012" follows a '+' after 'e', so it is an exponent
        // with 2 significant digits and passes.
        const bool exponent = isExponentMark (before)
                           || ((before == '+' || before == '-') && i > 1 && isExponentMark (json[i - 2]));
        if (exponent)
        {
            if (run.size() - std::min (run.find_first_not_of ('0'), run.size()) > exponentDigits)
                return false;
        }
        else if (before != '.' && run.size() > integerDigits)
        {
            return false;
        }
        // This moves to the run's last digit, and the loop's ++i steps past it.
        i = end - 1;
    }
    return true;
}
} // namespace sv
