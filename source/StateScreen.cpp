#include "StateScreen.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace
{
/** A stretch of XML text that may hold any character, and the reader's way to its end. */
struct SkippedSection
{
    std::string_view open, close;

    bool opensAt (std::string_view text, size_t i) const { return text.substr (i, open.size()) == open; }

    /** Just past the close of the section opening at i, or npos if it is never closed. */
    size_t endFrom (std::string_view text, size_t i) const
    {
        const auto at = text.find (close, i + open.size());
        return at == std::string_view::npos ? at : at + close.size();
    }
};

constexpr SkippedSection comment { "<!--", "-->" };
constexpr SkippedSection cdata { "<![CDATA[", "]]>" };
constexpr SkippedSection instruction { "<?", "?>" };

/** A '<' inside a start or end tag is never XML, and the framework's XML reader loops
    forever on one (a corrupt project would freeze the host). Comments, processing
    instructions and CDATA may hold any character and are skipped whole. */
bool tagsAreClosedBeforeTheNextOpens (std::string_view text)
{
    size_t i = 0;
    while ((i = text.find ('<', i)) != std::string_view::npos)
    {
        if (const auto* section = comment.opensAt (text, i)       ? &comment
                                  : cdata.opensAt (text, i)       ? &cdata
                                  : instruction.opensAt (text, i) ? &instruction
                                                                  : nullptr)
        {
            i = section->endFrom (text, i);
            if (i == std::string_view::npos)
                return false;
            continue;
        }

        char quote = 0;
        for (++i; i < text.size(); ++i)
        {
            const char c = text[i];
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '<')
                return false;
            else if (c == '>')
                break;
        }
        if (i >= text.size())
            return false;
    }
    return true;
}

/** text.find (needle, start) that remembers its last answer: a search starting inside
    the stretch already searched costs nothing, so searches from ever later starts stay
    linear in the text. */
class ForwardSearch
{
public:
    ForwardSearch (std::string_view textToSearch, std::string_view needleToFind)
        : text (textToSearch), needle (needleToFind) {}

    size_t from (size_t start)
    {
        if (start < searchedFrom || start > found)
        {
            searchedFrom = start;
            found = text.find (needle, start);
        }
        return found;
    }

private:
    std::string_view text, needle;
    size_t searchedFrom = std::string_view::npos, found = 0;
};

/** Between child elements the framework's XML reader skips white space, comments and
    processing instructions, and when text follows an instruction, steps back to it to
    read that text; its text reader stops at once at the instruction's '<', so it loops
    forever. Each instruction must therefore lead, past white space and comments, to
    markup or to the end (a following instruction is checked in its turn). This looks at
    every "<?", quoted or not: after a syntax error the reader carries on where a quote
    may not close. Instructions sharing one end share one check, so the work is linear. */
bool instructionsAreFollowedByMarkup (std::string_view text)
{
    constexpr auto npos = std::string_view::npos;
    ForwardSearch instructionEnds (text, instruction.close), commentEnds (text, comment.close);
    auto checkedEnd = npos;
    for (auto i = text.find (instruction.open); i != npos; i = text.find (instruction.open, i + 1))
    {
        auto at = instructionEnds.from (i + instruction.open.size());
        if (at == npos)
            return true; // never closed: the reader runs out of text inside it
        if (at == checkedEnd)
            continue;
        checkedEnd = at;

        at += instruction.close.size();
        while ((at = text.find_first_not_of (" \t\n\v\f\r", at)) != npos && comment.opensAt (text, at))
        {
            at = commentEnds.from (at + comment.open.size());
            if (at == npos)
                break;
            at += comment.close.size();
        }
        if (at != npos && text[at] != '<')
            return false;
    }
    return true;
}
} // namespace

bool StateScreen::isSafeToParse (const void* data, int size)
{
    if (size < 9)
        return true; // too short: the framework refuses it by itself
    const auto* bytes = static_cast<const char*> (data);
    const int length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length < 1)
        return true;
    const auto available = (size_t) std::min (length, size - 8);
    const std::string_view text (bytes + 8, ::strnlen (bytes + 8, available));
    return juce::CharPointer_UTF8::isValidString (bytes + 8, (int) available)
        && tagsAreClosedBeforeTheNextOpens (text)
        && instructionsAreFollowedByMarkup (text);
}
