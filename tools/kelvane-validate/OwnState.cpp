#include "OwnState.h"

namespace
{
constexpr const char magic[] = { 'V', 'C', '2', '!' };

/** The offset of the blob's magic in data, or -1. */
int findMagic (const juce::MemoryBlock& data)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    for (size_t i = 0; i + 4 <= data.getSize(); ++i)
        if (std::memcmp (bytes + i, magic, 4) == 0)
            return (int) i;
    return -1;
}

/** A text encoding that a host may wrap the blob in. */
struct Encoding
{
    bool (*isChar) (char);
    bool (*decode) (const juce::String&, juce::MemoryBlock&);
    juce::String (*encode) (const juce::MemoryBlock&);
};

// The framework's base-64 text is "<byte count>.<characters>"; LV2 hosts keep a binary
// state value (an atom:Chunk) in standard base 64.
const Encoding encodings[] = {
    { [] (char c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '.' || c == '+'; },
      [] (const juce::String& text, juce::MemoryBlock& out) {
          return juce::CharacterFunctions::isDigit (text[0]) && out.fromBase64Encoding (text);
      },
      [] (const juce::MemoryBlock& data) { return data.toBase64Encoding(); } },
    { [] (char c) { return juce::CharacterFunctions::isLetterOrDigit (c) || c == '+' || c == '/' || c == '='; },
      [] (const juce::String& text, juce::MemoryBlock& out) {
          juce::MemoryOutputStream stream (out, false);
          return juce::Base64::convertFromBase64 (stream, text);
      },
      [] (const juce::MemoryBlock& data) { return juce::Base64::toBase64 (data.getData(), data.getSize()); } },
};

void writeLength (juce::MemoryBlock& blob, size_t offset)
{
    const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) (blob.getSize() - offset - 9));
    blob.copyFrom (&length, offset + 4, 4);
}
} // namespace

juce::MemoryBlock OwnState::withEditedBlob (const juce::MemoryBlock& hostState, const Edit& edit)
{
    const std::string text (static_cast<const char*> (hostState.getData()), hostState.getSize());

    for (const auto& encoding : encodings)
    {
        for (size_t start = 0; start < text.size(); ++start)
        {
            if (! encoding.isChar (text[start]) || (start > 0 && encoding.isChar (text[start - 1])))
                continue;
            size_t end = start;
            while (end < text.size() && encoding.isChar (text[end]))
                ++end;

            juce::MemoryBlock inner;
            if (end - start < 16 || ! encoding.decode (juce::String (text.substr (start, end - start)), inner))
                continue;
            const int at = findMagic (inner);
            if (at < 0)
                continue;

            // The blob runs from its magic to its zero byte; anything after belongs to the wrapper.
            juce::uint32 length = 0;
            std::memcpy (&length, static_cast<const char*> (inner.getData()) + at + 4, 4);
            const size_t blobEnd = std::min (inner.getSize(), (size_t) at + 9 + length);
            juce::MemoryBlock blob (static_cast<const char*> (inner.getData()) + at, blobEnd - (size_t) at);
            edit (blob);

            juce::MemoryBlock rebuilt (inner.getData(), (size_t) at);
            rebuilt.append (blob.getData(), blob.getSize());
            rebuilt.append (static_cast<const char*> (inner.getData()) + blobEnd, inner.getSize() - blobEnd);

            const auto spliced = text.substr (0, start) + encoding.encode (rebuilt).toStdString() + text.substr (end);
            juce::MemoryBlock result (spliced.data(), spliced.size());
            // A wrapper that is itself a "VC2!" blob states its own length.
            if (findMagic (result) == 0)
                writeLength (result, 0);
            return result;
        }
    }
    return {};
}
