#pragma once

#include "params/ParameterSpec.h"

#include <functional>
#include <optional>

namespace sv
{

/** Finds the threshold on the THRESH knob's 0.1 dB grid whose per-hit reduction meets a
    target. Lowering the threshold deepens the reduction, so the search starts at -18 dB,
    brackets the target between there and the end of the range it lies towards, and
    narrows the bracket by false position (the Illinois variant, so that a curved
    response does not keep one end fixed). When the end of the range still falls short,
    or the runs are used up, the threshold nearest the target among those tried is the
    answer (the later one on a tie, so a target out of reach gives the end of the range).
    Any thread; allocates nothing of its own. */
class ThresholdSearch
{
public:
    static constexpr float lowestDb = spec (Param::threshold).minimum, highestDb = spec (Param::threshold).maximum,
                           startDb = spec (Param::threshold).defaultValue;
    static constexpr int stepsPerDb = (int) (1.0f / spec (Param::threshold).step + 0.5f); // the knob's step
    static constexpr float closeEnoughDb = 0.15f; // half the tolerance the proposal is judged by
    static constexpr int maxRuns = 12;

    /** The per-hit reduction (dB) a threshold (dB) gives; nothing when the analysis was stopped. */
    using Measure = std::function<std::optional<float> (float thresholdDb)>;

    struct Found
    {
        float thresholdDb = startDb;
        float perHitGrDb = 0.0f;
        int runs = 0; // how often measure was called
    };

    /** Searches for targetDb of per-hit reduction; nothing when a measurement was stopped. */
    static std::optional<Found> find (float targetDb, const Measure& measure);

    /** The threshold of grid point i, counted from lowestDb, dB. */
    static float thresholdAt (int i) noexcept;
};

} // namespace sv
