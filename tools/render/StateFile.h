#pragma once

#include <juce_core/juce_core.h>

namespace render
{

/** Reads a saved plug-in state from a file, in any of the forms a person has at hand:
    the file the Standalone's "Save current state..." writes (the state blob itself),
    the Standalone's settings file, which keeps the last session's state, or a blob in
    Base64 text as hosts store it. */
class StateFile
{
public:
    /** The state blob; throws CliError (file) when the file cannot be read or holds no state. */
    static juce::MemoryBlock load (const juce::File& file);

    /** Whether the bytes begin as a state blob does (the framework's binary XML wrapper). */
    static bool looksLikeBlob (const juce::MemoryBlock& data);

private:
    static juce::MemoryBlock fromText (const juce::String& text);
};

} // namespace render
