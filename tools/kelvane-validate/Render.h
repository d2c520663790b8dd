#pragma once

#include "PluginSource.h"

/** Renders a WAV file through one instance, as a host's offline bounce does, and
    writes a 32-bit float WAV of the same length with the latency removed.
    settings are "Parameter Name=text" pairs, the text as the host would type it.
    Returns an empty string on success, otherwise what went wrong. */
juce::String renderFile (const PluginSource& source, const juce::File& input, const juce::File& output,
                         const juce::StringArray& settings, bool nonRealtime);

/** Compares two WAV files sample by sample. Returns an empty string when they have the
    same shape, the first is not silent and no sample differs by more than toleranceDb
    (dBFS); summary always describes what was found. With a delay, b runs that many
    samples behind a (a host that does not compensate latency): a's first samples are
    compared with b's samples from the delay on. */
juce::String compareFiles (const juce::File& a, const juce::File& b, double toleranceDb, juce::String& summary,
                           int delay = 0);
