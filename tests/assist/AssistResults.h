#pragma once

#include "assist/AssistEngine.h"

/** A proposal with the given gains and threshold, the rest as a fresh result has it. */
inline sv::AssistEngine::Result resultWith (float inputGainDb, float outputGainDb, float thresholdDb = -18.0f)
{
    sv::AssistEngine::Result r;
    r.inputGainDb = inputGainDb;
    r.outputGainDb = outputGainDb;
    r.thresholdDb = thresholdDb;
    return r;
}
