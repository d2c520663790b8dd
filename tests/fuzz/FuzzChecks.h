#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

/** Stops the fuzz run with the broken property named, so a crash report says which. */
inline void require (bool condition, const char* property)
{
    if (condition)
        return;
    std::fprintf (stderr, "fuzz check failed: %s\n", property);
    std::abort();
}

/** Every parameter holds a legal value: finite and within 0...1. */
inline void requireEveryParameterInRange (juce::AudioProcessor& processor)
{
    for (auto* param : processor.getParameters())
    {
        const float v = param->getValue();
        require (std::isfinite (v) && v >= 0.0f && v <= 1.0f, "a parameter left its range");
    }
}
