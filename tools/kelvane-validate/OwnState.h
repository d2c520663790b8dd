#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Edits the plug-in's own state blob where a format wraps it inside its host state.

    Both formats carry the plug-in's blob (it starts with the bytes "VC2!") in base-64
    text: the LV2 host as a binary value in standard base 64 inside its Turtle, the VST3
    host in the framework's base 64 inside an XML document that is itself wrapped in a
    "VC2!" header. Damaging the host's outer
    text instead would test the host's parser, not the plug-in. */
namespace OwnState
{
using Edit = std::function<void (juce::MemoryBlock& blob)>;

/** Returns hostState with the plug-in's blob replaced by edit's result, or an empty
    block when no blob of the plug-in is found. */
juce::MemoryBlock withEditedBlob (const juce::MemoryBlock& hostState, const Edit& edit);
} // namespace OwnState
