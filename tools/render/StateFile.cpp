#include "StateFile.h"
#include "CliError.h"

namespace render
{
namespace
{
// The framework's binary XML wrapper starts with this number and the length of the text.
constexpr juce::uint32 blobMagic = 0x21324356;
constexpr size_t blobHeaderSize = 8;
// Where the Standalone's settings file keeps the state, Base64 in the framework's own form.
constexpr const char* settingsKey = "name=\"filterState\" val=\"";
constexpr juce::int64 largestStateFile = 16 * 1024 * 1024;
} // namespace

bool StateFile::looksLikeBlob (const juce::MemoryBlock& data)
{
    return data.getSize() > blobHeaderSize && juce::ByteOrder::littleEndianInt (data.getData()) == blobMagic;
}

juce::MemoryBlock StateFile::fromText (const juce::String& text)
{
    auto encoded = text.trim();
    if (text.contains (settingsKey))
        encoded = text.fromFirstOccurrenceOf (settingsKey, false, false).upToFirstOccurrenceOf ("\"", false, false);

    juce::MemoryBlock blob;
    // The framework writes "size.characters"; hosts write standard Base64.
    if (! (encoded.containsChar ('.') && blob.fromBase64Encoding (encoded)))
    {
        blob.reset();
        juce::MemoryOutputStream decoded (blob, false);
        if (! juce::Base64::convertFromBase64 (decoded, encoded))
            return {};
    }
    return blob;
}

juce::MemoryBlock StateFile::load (const juce::File& file)
{
    const auto name = file.getFullPathName().toStdString();
    if (! file.existsAsFile())
        throw fileError ("--state: cannot read " + name + ": no such file");
    if (file.getSize() > largestStateFile)
        throw fileError ("--state: " + name + " is far too large to be a Kelvane state");
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        throw fileError ("--state: cannot read " + name);

    if (looksLikeBlob (data))
        return data;
    const auto fromSettings = fromText (data.toString());
    if (looksLikeBlob (fromSettings))
        return fromSettings;
    throw fileError ("--state: " + name + " is not a Kelvane state (use a file saved with \"Save current state...\","
                     " the Standalone's Kelvane.settings or a state blob)");
}

} // namespace render
