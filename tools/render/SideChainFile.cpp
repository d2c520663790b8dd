/*
 * Checks and opens the side-chain file for a render, turning a failure to read it, or a sample
 * rate that differs from the input's, into a usage error prefixed "side chain:".
 */
#include "SideChainFile.h"
#include "CliError.h"

namespace render
{

SideChainFile::SideChainFile (juce::File f) : file (std::move (f)) {}

void SideChainFile::check() const
{
    try
    {
        AudioInput::fromFile (file);
    }
    catch (const CliError& e)
    {
        throw usageError (std::string ("side chain: ") + e.what());
    }
}

AudioInput SideChainFile::openFor (const juce::AudioFormatReader& input) const
{
    // Runs first so that an unreadable file fails with check()'s usage error and prefix rather
    // than with whatever AudioInput::fromFile throws.
    check();
    auto sideChain = AudioInput::fromFile (file);
    if (sideChain.format().sampleRate != input.sampleRate)
        throw usageError ("side chain: " + file.getFullPathName().toStdString() + " runs at "
                          + juce::String (sideChain.format().sampleRate).toStdString() + " Hz, the input at "
                          + juce::String (input.sampleRate).toStdString() + " Hz; resample it to the input's rate");
    return sideChain;
}

} // namespace render
