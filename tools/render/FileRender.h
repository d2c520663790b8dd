#pragma once

#include "OfflineRender.h"
#include "SideChainFile.h"

#include <optional>

namespace render
{

/** One input rendered to one output: opens both, refuses to write over the input, runs
    the offline render and puts the finished output in place. */
class FileRender
{
public:
    struct Result
    {
        juce::String inputName, outputName;
        double sampleRate = 0.0;
        int channels = 0;
        RenderSummary summary;

        double seconds() const { return sampleRate > 0.0 ? (double) summary.lengthSamples / sampleRate : 0.0; }
    };

    /** input, output: a file, or none for standard input or output; sideChain: the file
        the detector may be keyed from. Throws CliError. */
    static Result run (const std::optional<juce::File>& input, const std::optional<juce::File>& output,
                       const std::optional<SideChainFile>& sideChain, VcaProcessor& processor, int blockSize, int bits,
                       const OfflineRender::Progress& progress);

    /** Whether two names lead to the same file (a link or another spelling included). */
    static bool sameFile (const juce::File& a, const juce::File& b);
};

} // namespace render
