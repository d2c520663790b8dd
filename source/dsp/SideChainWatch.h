#pragma once

#include <atomic>

namespace sv
{
/** Tells whether the detector listens to an external side-chain that stays silent while
    audio plays: after a second of blocks with input but a silent side-chain (or none
    connected), until the side-chain carries signal again or the source is the input.
    The audio thread feeds it each block's peaks; any thread reads it. */
class SideChainWatch
{
public:
    /** The peak below which a side-chain counts as silent (-90 dBFS) and the input
        peak above which audio counts as playing (-60 dBFS). */
    static constexpr float silentPeak = 3.1623e-5f;
    static constexpr float playingPeak = 1.0e-3f;

    void prepare (double sampleRate) noexcept { samplesToReport = (long long) sampleRate; reset(); }

    void reset() noexcept
    {
        silentSamples = 0;
        missing.store (false, std::memory_order_relaxed);
    }

    /** One block: whether the source is the side-chain, and the block's input and
        side-chain peaks. Audio thread. */
    void feed (bool external, float inputPeak, float sideChainPeak, int numSamples) noexcept
    {
        if (! external || sideChainPeak >= silentPeak)
            silentSamples = 0;
        else if (inputPeak >= playingPeak)
            silentSamples += numSamples;
        missing.store (samplesToReport > 0 && silentSamples >= samplesToReport, std::memory_order_relaxed);
    }

    bool isMissing() const noexcept { return missing.load (std::memory_order_relaxed); }

private:
    long long samplesToReport = 0, silentSamples = 0;
    std::atomic<bool> missing { false };
};
} // namespace sv
