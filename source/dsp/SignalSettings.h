#pragma once

#include "CompKernel.h"
#include "params/ParameterSpec.h"

namespace sv
{

/** A level in dB as a gain factor: the one conversion the path's gains and the assist use. */
float dbToGain (float db) noexcept;

/** The settings of the signal path for one block, in the parameters' own units. The
    processor fills one from its parameters once per block; the path only reads it.
    Unfilled, it holds the parameters' defaults. */
struct SignalSettings
{
    float inputGainDb = spec (Param::inputGain).defaultValue;
    float outputGainDb = spec (Param::outputGain).defaultValue;
    float thresholdDb = spec (Param::threshold).defaultValue;
    float ratio = leadingNumber (defaultChoice (Param::ratio));
    float attackMs = spec (Param::attack).defaultValue;
    float releaseMs = spec (Param::release).defaultValue;
    bool autoRelease = false;   // program-dependent release instead of releaseMs
    float scHpFreqHz = spec (Param::scHpFreq).defaultValue; // side-chain high-pass corner; its lowest setting is off
    float wetShare = spec (Param::mixWetDry).defaultValue; // mix: 0 dry, 1 wet
    int osLiveIndex = (int) spec (Param::osLive).defaultValue; // oversampling 2^index while playing live
    int osRenderIndex = (int) spec (Param::osRender).defaultValue; // … and while rendering offline
    bool osGlobal = false;      // the oversampling choice shared by every instance
    bool nonRealtime = false;   // the host renders offline
    bool externalSideChain = spec (Param::scSource).defaultValue >= 1.0f; // the detector hears the side-chain input
    bool listen = spec (Param::scListen).defaultValue >= 0.5f; // the output is what the detector hears
    // The share of the other channel's level each channel's detector hears: 1 is one detector for both.
    float stereoLink = spec (Param::stereoLink).defaultValue / 100.0f;

    /** The input and output gains as factors, what the path's gain ramps aim at. */
    float inputGain() const noexcept;
    float outputGain() const noexcept;

    /** The compressor kernel's record for a kernel running at kernelRate (the
        oversampled rate): the one place the settings become ballistic coefficients. */
    KernelParams kernelParams (double kernelRate) const noexcept;
};

} // namespace sv
