#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** One row of tests/parameters.expected: a parameter as hosts and the page must see it. */
struct ExpectedParameter
{
    juce::String id, name, kind; // kind: number, switch or choice
    float minimum, maximum, step, defaultValue;
    juce::String unit, scale;    // scale: linear or geometric
    juce::StringArray choices;
    juce::String bind;
    int lv2Port, lv2MonoPort; // in the stereo and in the mono plug-in
};

/** The expected table, in host order. */
const std::vector<ExpectedParameter>& expectedParameters();
