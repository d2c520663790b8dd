#pragma once

#include "AssistEngine.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace sv
{

/** The compressor re-run over a recording, as the signal path treats it at the
    recording's own rate without oversampling: the side-chain filter, a fresh kernel, the
    gain stage with its saturator, the DC blocker and the dry/wet mix, with the proposed
    input gain, a candidate threshold and every other setting at its present value.
    Whatever does not depend on the threshold (the filtered side chain, the input's
    level over the loud parts) is worked out once, so a candidate costs one pass of the
    kernel. Analysis thread; its filter and kernels are its own, never the processor's. */
class OfflineRerun
{
public:
    struct Outcome
    {
        float perHitGrDb = 0.0f; // mean peak reduction per hit, dB, >= 0
        float makeupDb = 0.0f;   // input less output level over the loud parts, dB, unclamped
    };

    /** gate: one byte per sample of the capture, non-zero for the loud parts at the
        proposed gain. sideChain: room for the capture's samples, filled here. stop: the
        re-run gives up soon after it turns true. All must outlive the re-run. */
    OfflineRerun (const AssistEngine::Capture&, const AssistEngine::Settings&, float inputGainDb,
                  const std::uint8_t* gate, float* sideChain, const std::atomic<bool>& stop);

    /** One pass over the recording at the threshold (dB); nothing once stopped. */
    std::optional<Outcome> run (float thresholdDb) const noexcept;

private:
    const AssistEngine::Capture& capture;
    const AssistEngine::Settings& settings;
    const float gain;
    const std::uint8_t* gate;
    const float* peaks; // the filtered side chain's magnitudes
    const std::atomic<bool>& stop;
    double inputLevelSum = 0.0; // the input's level summed over the gated samples
    int gatedCount = 0;
};

} // namespace sv
