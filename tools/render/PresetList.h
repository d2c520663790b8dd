#pragma once

#include <juce_core/juce_core.h>

namespace render
{

/** The factory presets as the command line names them: --list-presets and --preset. */
class PresetList
{
public:
    /** One line per preset: its name, then the manual's line about it. */
    static juce::String table();

    /** The processor's program for a preset named `name` (any case). Throws CliError
        (usage) with the names there are. */
    static int programFor (const juce::String& name);
};

} // namespace render
