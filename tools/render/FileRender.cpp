/*
 * Runs one render end to end. It checks that the output is not the input, then opens the input,
 * the side chain and the output in that order. It runs OfflineRender and commits the output only
 * after the render returns.
 */
#include "FileRender.h"
#include "AudioInput.h"
#include "AudioOutput.h"
#include "CliError.h"

#include <sys/stat.h>

namespace render
{

bool FileRender::sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    struct stat sa {}, sb {};
    // A failed stat, as for an output that does not exist yet, makes the answer false; otherwise
    // equal device and inode numbers mean the same file.
    return stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && stat (b.getFullPathName().toRawUTF8(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

FileRender::Result FileRender::run (const std::optional<juce::File>& input, const std::optional<juce::File>& output,
                                    const std::optional<SideChainFile>& sideChain, VcaProcessor& processor, int blockSize,
                                    int bits, const OfflineRender::Progress& progress)
{
    if (input.has_value() && output.has_value() && sameFile (*input, *output))
        throw usageError ("the output would overwrite the input: " + output->getFullPathName().toStdString());

    auto in = input.has_value() ? AudioInput::fromFile (*input) : AudioInput::fromStandardInput();
    // Before the output is opened, so a side chain that does not fit leaves no file.
    auto key = sideChain.has_value() ? std::optional<AudioInput> (sideChain->openFor (in.format())) : std::nullopt;
    auto out = output.has_value() ? AudioOutput::toFile (*output, in, bits) : AudioOutput::toStandardOutput (in, bits);

    Result result;
    result.inputName = in.name();
    result.outputName = output.has_value() ? output->getFileName() : juce::String ("standard output");
    result.sampleRate = in.format().sampleRate;
    result.channels = (int) in.format().numChannels;
    result.summary = OfflineRender (processor, blockSize).run (in, key ? &*key : nullptr, out.writer(), progress);
    // If the render throws, this is never reached and the output is not committed.
    out.commit();
    return result;
}

} // namespace render
