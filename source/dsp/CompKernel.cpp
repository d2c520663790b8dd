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

    const float out = stepFromTarget (targetFor (levelDb, p), p);
    lastGain = std::pow (10.0f, out * 0.05f);
    return out;
}

float CompKernel::processPeaks (float* peaksToGains, int n, const KernelParams& p) noexcept
{
    assert (! p.rmsDetect && ! p.feedback);
    float* x = peaksToGains;
    if (n <= 0)
        return 0.0f;

    // The gain computer and the linear gain need only each sample's own value, so they
    // run vectorised over the block before and after the recursion.
    const auto& vector = vectorKernels();
    vector.peaksToTargets (x, n, { p.thresholdDb, p.kneeDb, p.slope });

    float smallest = 0.0f;
    int k = 0;
    auto finish = [&] (float out) {
        smallest = std::min (smallest, out);
        x[k] = out * 0.05f;
    };
    // The glide settles on a fixed point (often short of the target, once a step is below
    // half a unit in the last place); from then on it would change nothing.
    for (bool gliding = true; k < n && (gliding || p.outSmoothCoef > 0.0f); ++k)
    {
        const float before[] = { attackCoef, releaseCoefDeep, releaseCoefShallow };
        finish (stepFromTarget (x[k], p));
        gliding = before[0] != attackCoef || before[1] != releaseCoefDeep || before[2] != releaseCoefShallow;
    }
    if (k < n) // no glide and no output smoothing: the output is the ballistics' own
    {
        const Ballistics ballistics { attackCoef, releaseCoefDeep, releaseCoefShallow, p.releaseBlendDb };
        float g = grDb;
        for (; k < n; ++k)
        {
            g = ballistics.step (g, x[k]);
            finish (g);
        }
        grDb = grOutDb = g;
    }

    vector.exp10 (x, n);
    lastGain = x[n - 1];
    return smallest;
}

float CompKernel::targetFor (float levelDb, const KernelParams& p) noexcept
{
    const float over = levelDb - p.thresholdDb;
    const float knee = p.kneeDb;
    if (2.0f * over <= -knee)
        return 0.0f;
    if (2.0f * over >= knee)
        return over * (p.slope - 1.0f);
    const float t = over + knee / 2.0f;
    return t * (t * (p.slope - 1.0f)) / (2.0f * knee);
}

float CompKernel::stepFromTarget (float target, const KernelParams& p) noexcept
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

    grDb = Ballistics { attackCoef, releaseCoefDeep, releaseCoefShallow, p.releaseBlendDb }.step (grDb, target);

    const float out = p.outSmoothCoef > 0.0f
                          ? p.outSmoothCoef * grOutDb + (1.0f - p.outSmoothCoef) * grDb
                          : grDb;
    grOutDb = out;
    return out;
}

} // namespace sv
