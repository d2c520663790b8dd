#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace sv
{

/** How one parameter appears to an LV2 host as a control input port: its value in the
    parameter's own units (dB, ms, Hz, the wet share, a choice index, 0/1 for a switch).
    Read from the parameter itself, so the port and the parameter cannot disagree. */
struct ControlPortInfo
{
    enum class Kind
    {
        continuous,
        choice,
        toggle
    };

    juce::String symbol, name;
    float minimum = 0.0f, maximum = 1.0f, defaultValue = 0.0f;
    Kind kind = Kind::continuous;
    juce::String unit;         // the units: vocabulary's local name ("db", "ms", "hz", "coef"), or empty
    bool logarithmic = false;  // the middle of the range is the geometric mean of its ends
    juce::StringArray labels;  // a choice's entries, index by index

    static ControlPortInfo describe (const juce::RangedAudioParameter& parameter);
};

} // namespace sv
