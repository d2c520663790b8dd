#include "AssistEngine.h"
#include "LevelTrack.h"
#include "OfflineRerun.h"
#include "ThresholdSearch.h"
#include "params/ParameterSpec.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>

namespace sv
{
namespace
{
// How many samples the gate takes between two looks at the stop flag.
constexpr int samplesBetweenStopChecks = 4096;

bool stopsAt (int i, const std::atomic<bool>& stop) noexcept
{
    return i % samplesBetweenStopChecks == 0 && stop.load (std::memory_order_relaxed);
}

struct GatedLevels
{
    int count = 0;
    double levelSum = 0.0; // sum of the gated samples' levels, dB, when asked for
};

/** Gates in the samples whose level lies within 12 dB of the loudest moment; the first
    quarter second never counts, so a pass is not judged by its onset. The level is a
    rising function of the track's energy, so the loudest moment is the largest energy
    and only energies next to the gate's edge need their level worked out: a logarithm
    per sample is the analysis's main cost. Once stopped, the gate is left unfinished. */
GatedLevels gateLoudParts (const float* x, int n, double sampleRate, double k, bool sumLevels,
                           std::uint8_t* gate, const std::atomic<bool>& stop) noexcept
{
    const int skip = (int) (sampleRate * 0.25);
    double loudest = 0.0;
    LevelTrack first (sampleRate, k);
    for (int i = 0; i < n && ! stopsAt (i, stop); ++i)
    {
        const double e = first.next (x[i]);
        if (i >= skip)
            loudest = std::max (loudest, e);
    }

    // Nothing after the first quarter second leaves nothing to gate in.
    const float edgeDb = std::max (-200.0f, LevelTrack::levelDb (loudest)) - 12.0f;
    const double surelyIn = std::pow (10.0, (edgeDb + 0.001) / 10.0);
    const double surelyOut = std::pow (10.0, (edgeDb - 0.001) / 10.0);

    GatedLevels result;
    LevelTrack second (sampleRate, k);
    for (int i = 0; i < n && ! stopsAt (i, stop); ++i)
    {
        const double e = std::max (second.next (x[i]), LevelTrack::floorEnergy);
        const bool in = i >= skip && (e >= surelyIn || (e >= surelyOut && LevelTrack::levelDb (e) >= edgeDb));
        gate[i] = in;
        if (in)
        {
            ++result.count;
            if (sumLevels)
                result.levelSum += LevelTrack::levelDb (e);
        }
    }
    return result;
}

/** A byte per sample for the gate; null when the memory cannot be had. */
std::unique_ptr<std::uint8_t[]> allocateGate (int count) noexcept
{
    return std::unique_ptr<std::uint8_t[]> (new (std::nothrow) std::uint8_t[(size_t) std::max (count, 1)]);
}

} // namespace

int AssistEngine::targetDb (int depth) noexcept
{
    const auto& targets = parameterChoices::assistDepthTargetsDb;
    return juce::isPositiveAndBelow (depth, (int) std::size (targets)) ? targets[depth] : targets[(int) spec (Param::assistDepth).defaultValue];
}

bool AssistEngine::isOffTarget (float perHitGrDb, int depth) noexcept
{
    return std::abs (perHitGrDb - (float) targetDb (depth)) > 0.3f;
}

std::optional<AssistEngine::Result> AssistEngine::analyse (const Capture& capture, const Settings& s,
                                                         const std::atomic<bool>& stop)
{
    const int n = std::max (capture.numSamples, 0);
    const double rate = capture.sampleRate;

    // One gate array serves both gates: the input-gain step is done with the first before
    // the re-runs need the second.
    auto gate = allocateGate (n);
    if (gate == nullptr)
        return std::nullopt;

    Result r;

    // Input gain: the mean dB level of the loud parts, after the present input gain,
    // read as VU and brought to 0.
    const float presentGain = dbToGain (s.signal.inputGainDb);
    const auto loud = gateLoudParts (capture.meanSquare, n, rate, (double) presentGain * presentGain, true, gate.get(), stop);
    const float vu = loud.count > 0 ? (float) (loud.levelSum / loud.count) - (float) s.vuRefDb + 3.0103f : -60.0f;
    const float neededGain = s.signal.inputGainDb - vu;
    r.inputGainDb = std::clamp (neededGain, -24.0f, 24.0f);
    r.inputClamped = std::abs (neededGain - r.inputGainDb) > 0.05f;

    // The re-runs work with the new input gain; the gate now follows the programme at
    // that gain and selects the samples of their averages.
    const float g = dbToGain (r.inputGainDb);
    gateLoudParts (capture.meanSquare, n, rate, (double) g * g, false, gate.get(), stop);
    std::optional<OfflineRerun> rerun; // preparing its signal path takes memory too
    try
    {
        rerun.emplace (capture, s, r.inputGainDb, gate.get(), stop);
    }
    catch (const std::bad_alloc&)
    {
        return std::nullopt;
    }

    // The threshold whose per-hit reduction meets the depth's target; each run's output
    // gain is kept so that the chosen one needs no run of its own.
    struct Tried
    {
        float thresholdDb;
        OfflineRerun::Outcome outcome;
    };
    std::array<Tried, ThresholdSearch::maxRuns> tried {};
    int numTried = 0;
    const auto found = ThresholdSearch::find ((float) targetDb (s.depth), [&] (float threshold) -> std::optional<float> {
        const auto outcome = rerun->run (threshold);
        if (! outcome.has_value() || numTried == (int) tried.size())
            return std::nullopt;
        tried[(size_t) numTried++] = { threshold, *outcome };
        return outcome->perHitGrDb;
    });
    if (! found.has_value())
        return std::nullopt;

    const auto chosen = std::find_if (tried.begin(), tried.begin() + numTried,
                                      [&] (const Tried& t) { return t.thresholdDb == found->thresholdDb; });
    r.thresholdDb = found->thresholdDb;
    r.perHitGrDb = found->perHitGrDb;
    r.offTarget = isOffTarget (r.perHitGrDb, s.depth);
    r.outputGainDb = std::clamp (chosen->outcome.makeupDb, -24.0f, 24.0f);
    return r;
}

} // namespace sv
