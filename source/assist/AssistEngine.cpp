#include "AssistEngine.h"
#include "HitTracker.h"
#include "PluginProcessor.h"
#include "dsp/CompKernel.h"
#include "dsp/DcBlocker.h"
#include "dsp/ScHpf.h"
#include "dsp/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace sv
{
namespace
{
float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }

/** The level meters' 65 ms integration of a mean-square sequence scaled by k. */
class LevelTrack
{
public:
    LevelTrack (double sampleRate, double k) noexcept
        : coef (std::exp (-1.0 / (sampleRate * (double) 0.065f))), // the float constant, as in the meters
          scale (k)
    {
    }

    /** Takes the next sample and returns the track's energy (mean square). */
    double next (float x) noexcept
    {
        energy = coef * energy + scale * ((1.0 - coef) * (double) x);
        return energy;
    }

private:
    double coef, scale, energy = 0.0;
};

float levelDb (double energy) noexcept
{
    return (float) (10.0 * std::log10 (std::max (energy, 1e-12)));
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
    per sample is the analysis's main cost. */
GatedLevels gateLoudParts (const float* x, int n, double sampleRate, double k, bool sumLevels,
                           std::uint8_t* gate) noexcept
{
    const int skip = (int) (sampleRate * 0.25);
    double loudest = 0.0;
    LevelTrack first (sampleRate, k);
    for (int i = 0; i < n; ++i)
    {
        const double e = first.next (x[i]);
        if (i >= skip)
            loudest = std::max (loudest, e);
    }

    // Nothing after the first quarter second leaves nothing to gate in.
    const float edgeDb = std::max (-200.0f, levelDb (loudest)) - 12.0f;
    const double surelyIn = std::pow (10.0, (edgeDb + 0.001) / 10.0);
    const double surelyOut = std::pow (10.0, (edgeDb - 0.001) / 10.0);

    GatedLevels result;
    LevelTrack second (sampleRate, k);
    for (int i = 0; i < n; ++i)
    {
        const double e = std::max (second.next (x[i]), 1e-12);
        const bool in = i >= skip && (e >= surelyIn || (e >= surelyOut && levelDb (e) >= edgeDb));
        gate[i] = in;
        if (in)
        {
            ++result.count;
            if (sumLevels)
                result.levelSum += levelDb (e);
        }
    }
    return result;
}

template <typename T>
std::unique_ptr<T[]> allocate (int count) noexcept
{
    return std::unique_ptr<T[]> (new (std::nothrow) T[(size_t) std::max (count, 1)]);
}

KernelParams simulationParams (const AssistEngine::Settings& s, double sampleRate) noexcept
{
    KernelParams kp;
    kp.rmsDetect = false;
    kp.rmsCoef = 0.0f;
    kp.kneeDb = 6.0f;
    kp.slope = 1.0f / s.ratio;
    kp.thresholdDb = -18.0f;
    kp.feedback = false;
    kp.attackCoef = timeToCoef (s.attackMs * 0.001, sampleRate);
    kp.releaseCoefDeep = timeToCoef (s.autoRelease ? 0.15 : s.releaseMs * 0.001, sampleRate);
    kp.releaseCoefShallow = timeToCoef (s.autoRelease ? 1.8 : s.releaseMs * 0.001, sampleRate);
    kp.releaseBlendDb = 6.0f;
    kp.outSmoothCoef = 0.0f;
    kp.coefGlideSamples = coefGlideSamplesAt (sampleRate);
    kp.smoothCoefs = true;
    return kp;
}
} // namespace

AssistEngine::Settings AssistEngine::Settings::fromParameters (const juce::AudioProcessorValueTreeState& apvts,
                                                               double vuRefDb)
{
    const auto raw = [&apvts] (const char* id) { return apvts.getRawParameterValue (id)->load(); };
    Settings s;
    s.inputGainDb = raw ("inputGain");
    s.attackMs = raw ("attack");
    s.releaseMs = raw ("release");
    s.autoRelease = raw ("releaseAuto") >= 0.5f;
    s.ratio = VcaProcessor::ratioForChoice (raw ("ratio"));
    s.scHpFreq = raw ("scHpFreq");
    s.vuRefDb = vuRefDb;
    s.depth = (int) raw ("assistDepth");
    s.mix = raw ("mixWetDry");
    return s;
}

int AssistEngine::targetDb (int depth) noexcept
{
    return depth == 0 ? 2 : depth == 2 ? 6 : 4;
}

bool AssistEngine::isOffTarget (float perHitGrDb, int depth) noexcept
{
    return std::abs (perHitGrDb - (float) targetDb (depth)) > 0.3f;
}

std::optional<AssistEngine::Result> AssistEngine::analyse (const Capture& capture, const Settings& s)
{
    const int n = std::max (capture.numSamples, 0);
    const double rate = capture.sampleRate;

    // One gate array serves both gates: the input-gain step is done with the first before
    // the simulation needs the second. The detector reads one side-chain channel only.
    auto gate = allocate<std::uint8_t> (n);
    auto sideChain = allocate<float> (n);
    if (gate == nullptr || sideChain == nullptr)
        return std::nullopt;

    Result r;

    // Input gain: the mean dB level of the loud parts, after the present input gain,
    // read as VU and brought to 0.
    const float presentGain = dbToGain (s.inputGainDb);
    const auto loud = gateLoudParts (capture.meanSquare, n, rate, (double) presentGain * presentGain, true, gate.get());
    const float vu = loud.count > 0 ? (float) (loud.levelSum / loud.count) - (float) s.vuRefDb + 3.0103f : -60.0f;
    const float neededGain = s.inputGainDb - vu;
    r.inputGainDb = std::clamp (neededGain, -24.0f, 24.0f);
    r.inputClamped = std::abs (neededGain - r.inputGainDb) > 0.05f;
    r.thresholdDb = -18.0f;

    // Simulation with the new input gain and threshold; the gate now follows the
    // programme at the new gain and selects the samples of both averages below.
    const float g = dbToGain (r.inputGainDb);
    gateLoudParts (capture.meanSquare, n, rate, (double) g * g, false, gate.get());

    float* sc = sideChain.get();
    for (int i = 0; i < n; ++i)
        sc[i] = g * capture.mono[i];
    juce::AudioBuffer<float> scBuffer (&sc, 1, std::max (n, 1));
    ScHpf hpf;
    hpf.prepare (rate, 2);
    hpf.setCutoff (s.scHpFreq);
    hpf.process (scBuffer, n);

    const auto kp = simulationParams (s, rate);
    CompKernel kernel;
    DcBlocker dcBlocker;
    dcBlocker.setRate (rate);
    LevelTrack inputLevel (rate, 1.0), outputLevel (rate, 1.0);
    HitTracker hitTracker (gate.get());
    double reductionSum = 0.0, inputLevelSum = 0.0, outputLevelSum = 0.0;
    int gatedCount = 0;

    // The saturator and the DC blocker need only each sample's own gain and input, so
    // they run vectorised over chunks between the kernel's steps and the sequential rest.
    constexpr int chunk = 256;
    float reductions[chunk], inputs[chunk], saturated[chunk], gains[chunk];
    for (int start = 0; start < n; start += chunk)
    {
        const int length = std::min (chunk, n - start);
        for (int j = 0; j < length; ++j)
        {
            const float peak = std::abs (sc[start + j]);
            reductions[j] = -kernel.step (peak, peak * peak, kp);
            gains[j] = kernel.lastGain; // the kernel's own 10^(gainDb / 20)
            inputs[j] = saturated[j] = g * capture.mono[start + j];
        }
        vectorKernels().saturate (saturated, gains, length);
        dcBlocker.process (saturated, nullptr, length);

        for (int j = 0; j < length; ++j)
        {
            const int k = start + j;
            const float y = inputs[j];
            const float out = saturated[j] * s.mix + y * (1.0f - s.mix);

            const double inputEnergy = inputLevel.next (y * y), outputEnergy = outputLevel.next (out * out);
            if (gate[(size_t) k] != 0)
            {
                reductionSum += reductions[j];
                inputLevelSum += levelDb (inputEnergy);
                outputLevelSum += levelDb (outputEnergy);
                ++gatedCount;
            }
            hitTracker.step (reductions[j], k);
        }
    }

    if (hitTracker.hits() > 0)
        r.perHitGrDb = (float) (hitTracker.peakSum() / hitTracker.hits());
    else if (gatedCount > 0)
        r.perHitGrDb = (float) (reductionSum / gatedCount);
    r.offTarget = isOffTarget (r.perHitGrDb, s.depth);

    // Output gain: the makeup that matches the compressed loud parts to the bypassed ones.
    if (gatedCount > 0)
        r.outputGainDb = std::clamp ((float) ((inputLevelSum - outputLevelSum) / gatedCount), -24.0f, 24.0f);
    return r;
}

} // namespace sv
