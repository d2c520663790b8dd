/*
 * Computes a compressor's gain in dB from the level it detects: a soft-knee gain curve gives a
 * target, then attack/release ballistics and optional output smoothing follow it. step() works one
 * sample at a time with peak or RMS detection and optional feedback; processPeaks() handles whole
 * blocks of peak input. When the parameters' coefficients change, they glide linearly over
 * coefGlideSamples. grDb, grOutDb, meanSquare and lastGain carry state from sample to sample and
 * from block to block.
 */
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
    // Dividing the time to 90 % by about 2.3 (ln 10) gives the time constant. For 10 ms at 48 kHz
    // that is about 4.35 ms, so the coefficient is about exp(-1/208.7) ≈ 0.9952. The 0.00001 s
    // floor avoids dividing by zero.
    return (float) std::exp (-1.0 / (rate * std::max (seconds / timeToNinetyPercent, 0.00001)));
}

int coefGlideSamplesAt (double rate) noexcept
{
    constexpr double glideSeconds = 0.03;
    // At 48 kHz the 30 ms glide lasts 1440 samples.
    return (int) std::lround (rate * glideSeconds);
}

float CompKernel::step (float peak, float meanSquareIn, const KernelParams& p) noexcept
{
    if (p.feedback)
    {
        // With feedback, the detector sees the signal after the last gain, so the mean square is
        // scaled by that gain squared.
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
    // lastGain is linear, 10^(dB/20); it is what the feedback path applies to the next sample's
    // detector input.
    lastGain = std::pow (10.0f, out * 0.05f);
    return out;
}

float CompKernel::processPeaks (float* peaksToGains, int n, const KernelParams& p) noexcept
{
    // The block path never updates meanSquare and never applies lastGain per sample, so it serves
    // only peak detection without feedback.
    assert (! p.rmsDetect && ! p.feedback);
    float* x = peaksToGains;
    if (n <= 0)
        return 0.0f;

    // The gain computer and the linear gain need only each sample's own value, so they
    // run vectorised over the block before and after the recursion, or interleaved with
    // it when the ballistics run alone from the start.
    const auto& vector = vectorKernels();
    const GainCurve curve { p.thresholdDb, p.kneeDb, p.slope };
    float smallest = 0.0f;
    // With no glide, no output smoothing and a single release coefficient, one vectorised call
    // does the whole block.
    if (! isGliding (p) && p.outSmoothCoef <= 0.0f && releaseCoefDeep == releaseCoefShallow)
    {
        grDb = grOutDb = vector.peaksToGains (x, n, curve, attackCoef, releaseCoefShallow, grDb, smallest);
        lastGain = x[n - 1];
        return smallest;
    }
    vector.peaksToTargets (x, n, curve);

    int k = 0;
    auto finish = [&] (float out) {
        smallest = std::min (smallest, out);
        // Storing 0.05·dB lets the exp10 below turn each entry into a linear gain, 10^(dB/20).
        x[k] = out * 0.05f;
    };
    // Step by step while the coefficients glide; once they sit on the parameters' own,
    // the ballistics run alone.
    for (; k < n && (isGliding (p) || p.outSmoothCoef > 0.0f); ++k)
        finish (stepFromTarget (x[k], p));
    if (k < n) // no glide and no output smoothing: the output is the ballistics' own
    {
        const Ballistics ballistics { attackCoef, releaseCoefDeep, releaseCoefShallow, p.releaseBlendDb };
        float g = grDb;
        // When both release coefficients are equal, the cheaper single-release step applies.
        if (releaseCoefDeep == releaseCoefShallow)
            for (; k < n; ++k)
            {
                g = ballistics.stepOneRelease (g, x[k]);
                finish (g);
            }
        else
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
    // Below threshold − knee/2 there is no reduction, and above threshold + knee/2 the full slope
    // applies. In between, a quadratic joins the two: threshold -20, knee 6, slope 0.25 and level
    // -20 give t = 3 and a target of -0.5625 dB. A zero knee never reaches the division.
    if (2.0f * over <= -knee)
        return 0.0f;
    if (2.0f * over >= knee)
        return over * (p.slope - 1.0f);
    const float t = over + knee / 2.0f;
    return t * (t * (p.slope - 1.0f)) / (2.0f * knee);
}

bool CompKernel::isGliding (const KernelParams& p) const noexcept
{
    return glide.left > 0 || attackCoef != p.attackCoef || releaseCoefDeep != p.releaseCoefDeep
        || releaseCoefShallow != p.releaseCoefShallow;
}

void CompKernel::followCoefficients (const KernelParams& p) noexcept
{
    float* const coefs[] = { &attackCoef, &releaseCoefDeep, &releaseCoefShallow };
    const float targets[] = { p.attackCoef, p.releaseCoefDeep, p.releaseCoefShallow };
    constexpr int count = 3;

    // A fresh kernel (no attack coefficient yet) takes the parameters' at once.
    if (! p.smoothCoefs || p.coefGlideSamples <= 0 || attackCoef == 0.0f)
    {
        for (int i = 0; i < count; ++i)
            *coefs[i] = glide.to[i] = targets[i];
        glide.left = 0;
        return;
    }

    // A new glide starts only when the targets change, and it starts from the present
    // coefficients, even in the middle of an earlier glide.
    if (! std::equal (targets, targets + count, glide.to))
    {
        for (int i = 0; i < count; ++i)
        {
            glide.from[i] = *coefs[i];
            glide.to[i] = targets[i];
        }
        glide.length = glide.left = p.coefGlideSamples;
    }
    if (glide.left == 0)
        return;

    --glide.left;
    // With a length of 1440, the first step is 1/1440 of the way; the last step sets the targets
    // exactly.
    const double done = (double) (glide.length - glide.left) / glide.length;
    for (int i = 0; i < count; ++i)
        *coefs[i] = glide.left == 0 ? glide.to[i]
                                    : (float) (glide.from[i] + ((double) glide.to[i] - glide.from[i]) * done);
}

float CompKernel::stepFromTarget (float target, const KernelParams& p) noexcept
{
    followCoefficients (p);

    grDb = Ballistics { attackCoef, releaseCoefDeep, releaseCoefShallow, p.releaseBlendDb }.step (grDb, target);

    // The optional one-pole smoothing keeps its state in grOutDb, apart from the ballistics' grDb.
    const float out = p.outSmoothCoef > 0.0f
                          ? p.outSmoothCoef * grOutDb + (1.0f - p.outSmoothCoef) * grDb
                          : grDb;
    grOutDb = out;
    return out;
}

} // namespace sv
