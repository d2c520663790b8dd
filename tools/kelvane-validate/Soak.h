#pragma once

#include "Checks.h"

/** Plays the programme through one instance in real time for the given number of
    seconds while a second thread automates random parameters, then reports non-finite
    samples, guard trips (silenced blocks), allocations and the processing load. */
CheckResult soak (const PluginSource& source, double seconds);
