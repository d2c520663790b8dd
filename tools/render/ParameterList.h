#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace render
{

/** The parameters as a table for --list, read from the processor's own parameter
    objects: id, name, the range (or the choices, or on and off), unit and default, in
    the terms --set takes them. */
class ParameterList
{
public:
    static juce::String table (const juce::AudioProcessor& processor);

    /** What a parameter accepts, as --list shows it and --set's errors name it:
        "-48 to 0", "one of 1.5, 2, 4, 8, 10" or "on or off". */
    static juce::String accepted (const juce::AudioProcessorParameter& parameter);

    /** The parameter's default in the terms --set takes. */
    static juce::String defaultText (const juce::AudioProcessorParameter& parameter);
};

} // namespace render
