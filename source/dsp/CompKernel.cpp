#include "CompKernel.h"
#include "VectorMath.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace sv
{

float timeToCoef (double seconds, double rate) noexcept
{
    constexpr double timeToNinetyPercent = 2.3f; // deliberately the float constant
    return (float) std::exp (-1.0 / (rate * std::max (seconds / timeToNinetyPercent, 0.00001)));
}

float CompKernel::step (float peak, float meanSquareIn, const KernelParams& p) noexcept
{
    if (p.feedback)
    {
        peak *= lastGain;
        meanSquareIn *= lastGain * lastGain;
    }

    float levelDb;
    if (p.rmsDetect)
    {
        meanSquare = p.rmsCoef * meanSquare + (double) ((1.0f - p.rmsCoef) * meanSquareIn);
        levelDb = 10.0f * std::log10 (std::max ((float) meanSquare, 1e-12f));
    }
    else
    {
        levelDb = 20.0f * std::log10 (std::max (peak, 1e-6f));
    }

    const float out = stepFromLevel (levelDb, p);
    lastGain = std::pow (10.0f, out * 0.05f);
    return out;
}

float CompKernel::processPeaks (float* peaksToGains, int n, const KernelParams& p) noexcept
{
    assert (! p.rmsDetect && ! p.feedback);
    float* x = peaksToGains;
    if (n <= 0)
        return 0.0f;

    // The detector level and the linear gain sit outside the recursion, so they run
    // vectorised over the block before and after it.
    for (int k = 0; k < n; ++k)
        x[k] = std::max (x[k], 1e-6f);
    log10InPlace (x, n);

    float smallest = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        const float out = stepFromLevel (20.0f * x[k], p);
        smallest = std::min (smallest, out);
        x[k] = out * 0.05f;
    }
    exp10InPlace (x, n);
    lastGain = x[n - 1];
    return smallest;
}

float CompKernel::stepFromLevel (float levelDb, const KernelParams& p) noexcept
{
    if (p.smoothCoefs && attackCoef != 0.0f)
    {
        const float h = 1.0f - p.coefSmoothCoef;
        attackCoef += h * (p.attackCoef - attackCoef);
        releaseCoefDeep += h * (p.releaseCoefDeep - releaseCoefDeep);
        releaseCoefShallow += h * (p.releaseCoefShallow - releaseCoefShallow);
    }
    else
    {
        attackCoef = p.attackCoef;
        releaseCoefDeep = p.releaseCoefDeep;
        releaseCoefShallow = p.releaseCoefShallow;
    }

    const float over = levelDb - p.thresholdDb;
    const float knee = p.kneeDb;
    float target;
    if (2.0f * over <= -knee)
        target = 0.0f;
    else if (2.0f * over >= knee)
        target = over * (p.slope - 1.0f);
    else
    {
        const float t = over + knee / 2.0f;
        target = t * (t * (p.slope - 1.0f)) / (2.0f * knee);
    }

    const float previous = grDb;
    float coef;
    if (target < previous)
        coef = attackCoef;
    else
    {
        const float w = std::clamp (-previous / p.releaseBlendDb, 0.0f, 1.0f);
        coef = releaseCoefShallow + (releaseCoefDeep - releaseCoefShallow) * w;
    }
    grDb = coef * previous + (1.0f - coef) * target;

    const float out = p.outSmoothCoef > 0.0f
                          ? p.outSmoothCoef * grOutDb + (1.0f - p.outSmoothCoef) * grDb
                          : grDb;
    grOutDb = out;
    return out;
}

} // namespace sv
