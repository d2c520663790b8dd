#pragma once

#include "dsp/SignalSettings.h"
#include "params/ParameterSpec.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <optional>

namespace sv
{

/** Turns a listening pass's recording into a proposal: the input gain that brings the
    loud parts to 0 VU, the threshold at which the compressor's mean per-hit reduction
    meets the depth's target, and the output gain that matches the compressed loudness
    to the uncompressed one. The threshold and the output gain come from re-running the
    compressor over the recording (OfflineRerun), once per threshold tried. Any thread
    (the pass runs it on a thread of its own); takes its working memory per call. */
class AssistEngine
{
public:
    /** The recording as the pass hands it over. Does not own the samples; valid only
        during the analyse() call. */
    struct Capture
    {
        const float* mono = nullptr;        // mean of the first one or two channels
        const float* meanSquare = nullptr;  // mean of their squares
        int numSamples = 0;
        double sampleRate = 48000.0;        // the host rate, never an oversampled one
    };

    struct Result
    {
        float inputGainDb = 0.0f;   // -24...24
        float outputGainDb = 0.0f;  // -24...24
        float thresholdDb = -18.0f; // -48...0 in 0.1 dB steps
        bool inputClamped = false;  // 0 VU needed more than the input gain's range
        bool offTarget = false;     // no threshold in range brings perHitGrDb within 0.3 dB of the target
        float perHitGrDb = 0.0f;    // mean peak reduction per hit in the simulation, dB, >= 0
    };

    /** The present settings the analysis works from, read once at its start. */
    struct Settings
    {
        SignalSettings signal;  // the compressor's settings; the re-run's kernel record comes from them
        double vuRefDb = -18.0; // dBFS of a sine peak that reads 0 VU
        int depth = (int) spec (Param::assistDepth).defaultValue; // a choice of the ASSIST depth
    };

    /** A stop flag that is never raised, for callers that let the analysis finish. */
    inline static const std::atomic<bool> runToTheEnd { false };

    /** The whole analysis. Returns nothing when its working memory cannot be had or
        when stop turned true before it finished (it looks often enough to end within a
        fraction of a millisecond). */
    static std::optional<Result> analyse (const Capture&, const Settings&, const std::atomic<bool>& stop = runToTheEnd);

    /** The per-hit reduction the depth aims at, dB (the default depth's for an unknown one). */
    static int targetDb (int depth) noexcept;

    /** True when a per-hit reduction misses the depth's target by more than 0.3 dB. */
    static bool isOffTarget (float perHitGrDb, int depth) noexcept;
};

} // namespace sv
