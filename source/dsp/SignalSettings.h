#pragma once

#include "CompKernel.h"

namespace sv
{

/** A level in dB as a gain factor: the one conversion the path's gains and the assist use. */
float dbToGain (float db) noexcept;

/** The settings of the signal path for one block, in the parameters' own units. The
    processor fills one from its parameters once per block; the path only reads it. */
struct SignalSettings
{
    float inputGainDb = 0.0f;
    float outputGainDb = 0.0f;
    float thresholdDb = -18.0f;
    float ratio = 4.0f;
    float attackMs = 5.0f;
    float releaseMs = 200.0f;
    bool autoRelease = false;   // program-dependent release instead of releaseMs
    float scHpFreqHz = 20.0f;   // side-chain high-pass corner; its lowest setting is off
    float wetShare = 1.0f;      // mix: 0 dry, 1 wet
    int osLiveIndex = 2;        // oversampling 2^index while playing live
    int osRenderIndex = 4;      // … and while rendering offline
    bool osGlobal = false;      // the oversampling choice shared by every instance
    bool nonRealtime = false;   // the host renders offline

    /** The input and output gains as factors, what the path's gain ramps aim at. */
    float inputGain() const noexcept;
    float outputGain() const noexcept;

    /** The compressor kernel's record for a kernel running at kernelRate (the
        oversampled rate): the one place the settings become ballistic coefficients. */
    KernelParams kernelParams (double kernelRate) const noexcept;
};

} // namespace sv
