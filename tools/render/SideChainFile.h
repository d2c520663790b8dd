#pragma once

#include "AudioInput.h"

namespace render
{

/** The file a render's detector is keyed from (--sidechain): mono or stereo, at the rate
    of the input it keys; read from its start by each render, silence past its end and
    the rest ignored past the input's. Its problems are the command line's, so they stop
    the run before any output is written. */
class SideChainFile
{
public:
    explicit SideChainFile (juce::File file);

    /** Throws CliError (usage) when the file is missing or not audio we read. */
    void check() const;

    /** Opens it for a render of input; throws CliError (usage) as check() does, and when
        its rate is not the input's. */
    AudioInput openFor (const juce::AudioFormatReader& input) const;

private:
    juce::File file;
};

} // namespace render
