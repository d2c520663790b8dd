#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class VcaProcessor;

namespace render
{

struct RenderJob;

/** The settings every render of a run starts from: a saved state, if one was given,
    then a factory preset, if one was named, then each "--set id=value" in order. Every processor of a batch gets them the same
    way, so a file renders the same whichever processor takes it. */
class RenderSettings
{
public:
    /** Reads the state file and finds the preset; throws CliError: file, when the file
        holds no state; usage, for a preset of no such name. */
    explicit RenderSettings (const RenderJob& job);

    /** Throws CliError: file, when the processor refuses the state; usage, for a bad setting. */
    void applyTo (VcaProcessor& processor) const;

private:
    std::optional<juce::MemoryBlock> state;
    juce::String stateName;
    std::optional<int> program; // the processor's program for the named preset
    juce::StringArray settings;
};

} // namespace render
