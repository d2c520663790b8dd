#include "OfflineRerun.h"
#include "HitTracker.h"
#include "LevelTrack.h"
#include "dsp/VectorMath.h"

#include <algorithm>

namespace sv
{
namespace
{
// The path runs in chunks on the stack; the stop flag is read once a chunk.
constexpr int chunk = 256;
// The work done once runs in longer pieces, still short enough to leave soon when stopped.
constexpr int piece = 4096;
// A linear gain the logarithm below can take: far beyond any reduction the kernel makes.
constexpr float smallestGain = 1e-30f;

bool stopped (const std::atomic<bool>& stop) noexcept { return stop.load (std::memory_order_relaxed); }

/** Sums the levels (dB) of the energies it is given, a chunk of logarithms at a time. The
    input's and the output's levels both come from here, so that equal signals give
    equal sums to the bit. */
class LevelSum
{
public:
    void add (double energy) noexcept
    {
        pending[count++] = (float) std::max (energy, LevelTrack::floorEnergy);
        if (count == chunk)
            flush();
    }

    /** The sum so far, dB. */
    double total() noexcept
    {
        flush();
        return sum;
    }

private:
    float pending[chunk];
    int count = 0;
    double sum = 0.0;

    void flush() noexcept
    {
        vectorKernels().log10 (pending, count);
        for (int i = 0; i < count; ++i)
            sum += 10.0 * (double) pending[i];
        count = 0;
    }
};

/** The path's settings for the re-runs: the present ones at the proposed input gain,
    without output gain (the makeup is what the output gain is to be) and without
    oversampling, so that the gains and the output line up with the recording's samples. */
SignalSettings rerunSettings (const SignalSettings& present, float inputGainDb) noexcept
{
    auto s = present;
    s.inputGainDb = inputGainDb;
    s.outputGainDb = 0.0f;
    s.osLiveIndex = s.osRenderIndex = 0;
    s.osGlobal = false;
    return s;
}
} // namespace

OfflineRerun::OfflineRerun (const AssistEngine::Capture& c, const AssistEngine::Settings& s, float inputGainDb,
                            const std::uint8_t* gatedIn, const std::atomic<bool>& stopFlag)
    : capture (c), pathSettings (rerunSettings (s.signal, inputGainDb)), gate (gatedIn), stop (stopFlag)
{
    path.prepare (capture.sampleRate, chunk, 1, pathSettings);

    // The input as the path's input gain leaves it, to the bit: with a dry mix the
    // output's levels are then the input's.
    const int n = std::max (capture.numSamples, 0);
    const float gain = pathSettings.inputGain();
    LevelTrack inputLevel (capture.sampleRate, 1.0);
    LevelSum inputLevels;
    for (int start = 0; start < n && ! stopped (stop); start += piece)
        for (int i = start; i < std::min (start + piece, n); ++i)
        {
            const float y = gain * capture.mono[i];
            const double energy = inputLevel.next (y * y);
            if (gate[i] != 0)
            {
                inputLevels.add (energy);
                ++gatedCount;
            }
        }
    inputLevelSum = inputLevels.total();
}

std::optional<OfflineRerun::Outcome> OfflineRerun::run (float thresholdDb) noexcept
{
    const int n = std::max (capture.numSamples, 0);
    pathSettings.thresholdDb = thresholdDb;
    path.reset (pathSettings);
    LevelTrack outputLevel (capture.sampleRate, 1.0);
    HitTracker hitTracker (gate);
    LevelSum outputLevels;
    double reductionSum = 0.0;

    // The path leaves the kernel's linear gains; the reduction in dB is their logarithm,
    // taken vectorised over a chunk. The hit tracker and the level track go one sample
    // at a time.
    float audio[chunk], reductions[chunk];
    float* const channel[] = { audio };
    for (int start = 0; start < n; start += chunk)
    {
        if (stopped (stop))
            return std::nullopt;
        const int length = std::min (chunk, n - start);
        std::copy_n (capture.mono + start, length, audio);
        path.process (channel, 1, length, pathSettings, reductions);
        for (int j = 0; j < length; ++j)
            reductions[j] = std::max (reductions[j], smallestGain);
        vectorKernels().log10 (reductions, length);

        for (int j = 0; j < length; ++j)
        {
            const int k = start + j;
            const float reduction = std::max (0.0f, -20.0f * reductions[j]);
            const double energy = outputLevel.next (audio[j] * audio[j]);
            if (gate[k] != 0)
            {
                reductionSum += reduction;
                outputLevels.add (energy);
            }
            hitTracker.step (reduction, k);
        }
    }

    Outcome outcome;
    if (hitTracker.hits() > 0)
        outcome.perHitGrDb = (float) (hitTracker.peakSum() / hitTracker.hits());
    else if (gatedCount > 0)
        outcome.perHitGrDb = (float) (reductionSum / gatedCount);
    if (gatedCount > 0)
        outcome.makeupDb = (float) ((inputLevelSum - outputLevels.total()) / gatedCount);
    return outcome;
}

} // namespace sv
