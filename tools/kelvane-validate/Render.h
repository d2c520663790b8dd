#pragma once

#include "PluginSource.h"

/** Renders a WAV file through one instance, as a host's offline bounce does, and
    writes a 32-bit float WAV of the same length with the latency removed.
    settings are "Parameter Name=text" pairs, the text as the host would type it.
    Returns an empty string on success, otherwise what went wrong. */
juce::String renderFile (const PluginSource& source, const juce::File& input, const juce::File& output,
                         const juce::StringArray& settings, bool nonRealtime);
