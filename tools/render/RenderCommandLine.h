#pragma once

#include "SideChainFile.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

namespace render
{

/** What one run of the renderer is asked to do. */
struct RenderJob
{
    // One file: input to output, either of which may be standard input or output ("-").
    juce::File input, output;
    bool inputIsPipe = false, outputIsPipe = false;

    // A batch (-o DIR): every input rendered into the folder under its own name, as WAV.
    juce::Array<juce::File> batchInputs;
    std::optional<juce::File> outputFolder;
    int jobs = 1; // renders at a time in a batch

    std::optional<juce::File> stateFile; // a saved state the settings start from
    std::optional<juce::String> preset;   // a factory preset's name, applied after the state
    std::optional<juce::File> sideChain; // the detector's key for every input (--sidechain)
    juce::StringArray settings;          // "id=value", applied in order after the state and preset
    int blockSize = 512;
    int bits = 32;                       // 32 is float; 16 and 24 are integer PCM

    // --assist IN: propose settings for IN instead of rendering; --assist-apply OUT.wav
    // then renders with them. --bpm: the host tempo the listening pass assumes.
    bool assist = false, assistApply = false;
    std::optional<double> bpm;
};

/** The job's side-chain file, if it names one. */
inline std::optional<SideChainFile> sideChainOf (const RenderJob& job)
{
    return job.sideChain.has_value() ? std::optional<SideChainFile> (*job.sideChain) : std::nullopt;
}

/** Turns the arguments into a RenderJob. Options live in a table, so a new mode is one
    more row. Throws CliError (usage) with a one-line message. */
class RenderCommandLine
{
public:
    RenderCommandLine();

    RenderJob parse (const juce::StringArray& args) const;

    static juce::String usage();
    static juce::String help();

    /** The name that stands for standard input or output in place of a file. */
    static constexpr const char* pipeName = "-";

private:
    struct Option
    {
        juce::String name;
        std::function<void (RenderJob&, const juce::String& value)> apply;
    };
    std::vector<Option> options;

    static void checkSingle (RenderJob&, const juce::StringArray& positional);
    static void checkBatch (RenderJob&, const juce::StringArray& positional);
};

} // namespace render
