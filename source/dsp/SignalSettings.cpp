#include "SignalSettings.h"

#include <cmath>

namespace sv
{
namespace
{
// The automatic release: fast while the reduction is deep, slow near none, blending
// between the two over the first releaseBlendDb of reduction.
constexpr double autoReleaseDeepSeconds = 0.25 * 0.6;
constexpr double autoReleaseShallowSeconds = 3.0 * 0.6;
constexpr float releaseBlendDb = 6.0f;
} // namespace

float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }

float SignalSettings::inputGain() const noexcept { return dbToGain (inputGainDb); }

float SignalSettings::outputGain() const noexcept { return dbToGain (outputGainDb); }

KernelParams SignalSettings::kernelParams (double kernelRate) const noexcept
{
    KernelParams kp;
    kp.rmsDetect = false;
    kp.rmsCoef = 0.0f;
    kp.kneeDb = kneeWidthDb;
    kp.slope = 1.0f / ratio;
    kp.thresholdDb = thresholdDb;
    kp.feedback = false;
    kp.attackCoef = timeToCoef (attackMs * 0.001, kernelRate);
    kp.releaseCoefDeep = timeToCoef (autoRelease ? autoReleaseDeepSeconds : releaseMs * 0.001, kernelRate);
    kp.releaseCoefShallow = timeToCoef (autoRelease ? autoReleaseShallowSeconds : releaseMs * 0.001, kernelRate);
    kp.releaseBlendDb = releaseBlendDb;
    kp.outSmoothCoef = 0.0f;
    kp.coefGlideSamples = coefGlideSamplesAt (kernelRate);
    kp.smoothCoefs = true;
    return kp;
}

} // namespace sv
