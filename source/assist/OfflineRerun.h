#pragma once

#include "AssistEngine.h"
#include "dsp/SignalPath.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace sv
{

/** The compressor re-run over a recording: the signal path itself, at the recording's
    own rate without oversampling, with the proposed input gain, no output gain, a
    candidate threshold and every other setting at its present value. Its output and
    its kernel's gains give the outcome. The input's level over the loud parts does not
    depend on the threshold and is worked out once. Analysis thread; the path is its
    own, never the processor's. */
class OfflineRerun
{
public:
    struct Outcome
    {
        float perHitGrDb = 0.0f; // mean peak reduction per hit, dB, >= 0
        float makeupDb = 0.0f;   // input less output level over the loud parts, dB, unclamped
    };

    /** gate: one byte per sample of the capture, non-zero for the loud parts at the
        proposed gain. stop: the re-run gives up soon after it turns true. All must
        outlive the re-run. Prepares the path, so it may throw std::bad_alloc. */
    OfflineRerun (const AssistEngine::Capture&, const AssistEngine::Settings&, float inputGainDb,
                  const std::uint8_t* gate, const std::atomic<bool>& stop);

    /** One pass over the recording at the threshold (dB); nothing once stopped. */
    std::optional<Outcome> run (float thresholdDb) noexcept;

private:
    const AssistEngine::Capture& capture;
    SignalSettings pathSettings; // the threshold changes from run to run
    SignalPath path;
    const std::uint8_t* gate;
    const std::atomic<bool>& stop;
    double inputLevelSum = 0.0; // the input's level summed over the gated samples
    int gatedCount = 0;
};

} // namespace sv
