#pragma once

#include <cstdint>

namespace sv
{

/** Finds the hits in a gain-reduction track: a rise of at least 0.5 dB above the last
    valley followed by a fall of at least 1 dB below its peak. A hit counts only when
    its peak sample is gated in; a hit still open at the end never counts.
    Plain state, no allocation. */
class HitTracker
{
public:
    /** gate: one byte per sample, non-zero where the sample is gated in; it must cover
        every position later passed to step(). */
    explicit HitTracker (const std::uint8_t* gatedIn) noexcept : gate (gatedIn) {}

    /** Feeds the reduction (dB, 0 or positive) of sample k; k rises by one per call. */
    void step (float reductionDb, int k) noexcept;

    [[nodiscard]] int hits() const noexcept { return numHits; }

    /** Sum of the counted hits' peak reductions, dB. */
    [[nodiscard]] double peakSum() const noexcept { return sumOfPeaks; }

private:
    const std::uint8_t* gate;
    float valley = 0.0f, last = 0.0f;
    int peakPos = 0;
    bool inHit = false;
    int numHits = 0;
    double sumOfPeaks = 0.0;
};

} // namespace sv
