#include "OfflineRerun.h"
#include "HitTracker.h"
#include "LevelTrack.h"
#include "dsp/CompKernel.h"
#include "dsp/DcBlocker.h"
#include "dsp/ScHpf.h"
#include "dsp/VectorMath.h"

#include <algorithm>
#include <cmath>

namespace sv
{
namespace
{
// The kernel's steps run in chunks on the stack; the stop flag is read once a chunk.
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
} // namespace

OfflineRerun::OfflineRerun (const AssistEngine::Capture& c, const AssistEngine::Settings& s, float inputGainDb,
                            const std::uint8_t* gatedIn, float* sideChain, const std::atomic<bool>& stopFlag)
    : capture (c), settings (s), gain (std::pow (10.0f, inputGainDb * 0.05f)), gate (gatedIn), peaks (sideChain),
      stop (stopFlag)
{
    const int n = std::max (capture.numSamples, 0);
    const double rate = capture.sampleRate;
    ScHpf hpf;
    hpf.prepare (rate, 2);
    hpf.setCutoff (s.signal.scHpFreqHz);
    LevelTrack inputLevel (rate, 1.0);
    LevelSum inputLevels;

    for (int start = 0; start < n && ! stopped (stop); start += piece)
    {
        const int length = std::min (piece, n - start);
        float* sc = sideChain + start;
        for (int i = 0; i < length; ++i)
            sc[i] = gain * capture.mono[start + i];
        juce::AudioBuffer<float> scBuffer (&sc, 1, length);
        hpf.process (scBuffer, length);

        for (int i = 0; i < length; ++i)
        {
            sc[i] = std::abs (sc[i]);
            const float y = gain * capture.mono[start + i];
            const double energy = inputLevel.next (y * y);
            if (gate[start + i] != 0)
            {
                inputLevels.add (energy);
                ++gatedCount;
            }
        }
    }
    inputLevelSum = inputLevels.total();
}

std::optional<OfflineRerun::Outcome> OfflineRerun::run (float thresholdDb) const noexcept
{
    const int n = std::max (capture.numSamples, 0);
    const double rate = capture.sampleRate;
    const float mix = settings.signal.wetShare;
    auto candidate = settings.signal;
    candidate.thresholdDb = thresholdDb;
    const auto kp = candidate.kernelParams (rate);
    const auto& vector = vectorKernels();
    CompKernel kernel;
    DcBlocker dcBlocker;
    dcBlocker.setRate (rate);
    LevelTrack outputLevel (rate, 1.0);
    HitTracker hitTracker (gate);
    LevelSum outputLevels;
    double reductionSum = 0.0;

    // The kernel leaves linear gains, the processor's own; the reduction in dB is their
    // logarithm. The saturator, the DC blocker and the logarithms run vectorised over a
    // chunk, the hit tracker and the level track one sample at a time.
    float gains[chunk], reductions[chunk], wet[chunk];
    for (int start = 0; start < n; start += chunk)
    {
        if (stopped (stop))
            return std::nullopt;
        const int length = std::min (chunk, n - start);
        std::copy_n (peaks + start, length, gains);
        kernel.processPeaks (gains, length, kp);
        for (int j = 0; j < length; ++j)
        {
            reductions[j] = std::max (gains[j], smallestGain);
            wet[j] = gain * capture.mono[start + j];
        }
        vector.log10 (reductions, length);
        vector.saturate (wet, gains, length);
        dcBlocker.process (wet, nullptr, length);

        for (int j = 0; j < length; ++j)
        {
            const int k = start + j;
            const float reduction = std::max (0.0f, -20.0f * reductions[j]);
            const float y = gain * capture.mono[k];
            const float out = wet[j] * mix + y * (1.0f - mix);
            const double energy = outputLevel.next (out * out);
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
