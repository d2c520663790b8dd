#pragma once

#include "PluginSource.h"

#include <functional>
#include <vector>

struct CheckResult
{
    bool passed;
    juce::String detail;
};

/** One named check of the loaded plug-in. Runs on the message thread. */
struct Check
{
    const char* name;
    std::function<CheckResult (const PluginSource&)> run;
};

/** Every check, in the order they run. */
const std::vector<Check>& allChecks();

/** Runs the message loop for ms milliseconds (the hosting code posts work to it). */
void pumpMessages (int ms);

/** Runs work on a thread of its own, as a host's audio thread, while the message
    loop keeps turning. */
void runOnAudioThread (const std::function<void()>& work);

/** Sets every parameter to a random normalised value. */
void randomiseParameters (juce::AudioPluginInstance& instance, juce::Random& random);
