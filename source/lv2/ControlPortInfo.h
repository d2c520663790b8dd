#pragma once

#include "params/ParameterSpec.h"

#include <juce_core/juce_core.h>

namespace sv
{

/** How one parameter appears to an LV2 host as a control input port: its value in the
    parameter's own units (dB, ms, Hz, the wet share, a choice index, 0/1 for a switch).
    Read from the parameter's table row, as the processor's parameter is. */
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
    bool logarithmic = false;  // the row's scale is geometric
    juce::StringArray labels;  // a choice's entries, index by index

    static ControlPortInfo describe (const ParameterSpec& row);
};

} // namespace sv
