#pragma once

#include <algorithm>

namespace sv
{

/** Everything the kernel needs to know for one block. The caller fills every field
    once per block; the kernel only reads it. */
struct KernelParams
{
    bool rmsDetect = false;         // detect on the mean square instead of the peak
    float rmsCoef = 0.0f;           // one-pole coefficient of the mean-square detector
    float kneeDb = 6.0f;            // knee width
    float slope = 0.25f;            // 1 / ratio
    float thresholdDb = -18.0f;
    bool feedback = false;          // detector sees the previous step's gain
    float attackCoef = 0.0f;
    float releaseCoefDeep = 0.0f;   // used from releaseBlendDb of reduction on
    float releaseCoefShallow = 0.0f;// used at 0 dB of reduction
    float releaseBlendDb = 6.0f;
    float outSmoothCoef = 0.0f;     // 0 or less: no output smoothing
    int coefGlideSamples = 0;       // steps the kernel's ballistic coefficients take to reach new values
    bool smoothCoefs = true;
};

/** Converts a time to a one-pole coefficient at the given rate. The time is the time to
    cover about 90 % of a step, hence the division by 2.3. */
float timeToCoef (double seconds, double rate) noexcept;

/** Steps of the coefficient glide at the given rate: a change of attack, release or rate
    moves the ballistics over 30 ms. */
int coefGlideSamplesAt (double rate) noexcept;

/** Per-sample soft-knee gain computer with program-dependent release.
    Plain state, reset by its owner; step() allocates nothing and never throws. */
struct CompKernel
{
    float grDb = 0.0f;
    float grOutDb = 0.0f;
    double meanSquare = 0.0;
    float lastGain = 1.0f;
    float attackCoef = 0.0f;
    float releaseCoefDeep = 0.0f;
    float releaseCoefShallow = 0.0f;

    /** Returns the gain change in dB (0 or negative) for the current sample. */
    float step (float peak, float meanSquareIn, const KernelParams& p) noexcept;

    /** step() over a block for the peak detector without feedback: takes n peaks and
        leaves the n linear gains 10^(grDb × 0.05) in their place; returns the smallest
        grDb of the block (0 at most). The logarithm and the gain are the vectorised
        ones of VectorMath (within 1 and 1.5 ulp). Audio thread; allocates nothing. */
    float processPeaks (float* peaksToGains, int n, const KernelParams& p) noexcept;

    /** Back to the state of a fresh instance: no reduction, coefficients taken from the
        next step's parameters without gliding. */
    void reset() noexcept { *this = CompKernel{}; }

    /** Whether the coefficients still differ from the parameters' (a glide under way). */
    bool isGliding (const KernelParams& p) const noexcept;

    /** The gain computer: the soft-knee target in dB for a level in dB. */
    static float targetFor (float levelDb, const KernelParams& p) noexcept;

private:
    /** A straight line from the coefficients in use to new ones, counted in steps, so it
        lands on the new values exactly whatever the rate (a one-pole glide in single
        precision stalls short of them once its step falls below the last place). */
    struct CoefGlide
    {
        float from[3] {}, to[3] {};
        int length = 0, left = 0;
    };
    CoefGlide glide;

    /** Moves the coefficients one step along the glide, starting a new one when the
        parameters' coefficients changed. */
    void followCoefficients (const KernelParams& p) noexcept;

    /** One-pole smoothing towards the target, faster while the reduction deepens and
        with a release that moves from the shallow to the deep coefficient over the
        first blendDb of reduction. */
    struct Ballistics
    {
        float attack, releaseDeep, releaseShallow, blendDb;

        float step (float previous, float target) const noexcept
        {
            float coef;
            if (target < previous)
                coef = attack;
            else if (-previous >= blendDb) // the blend below is exactly 1 here: skip the division
                coef = releaseShallow + (releaseDeep - releaseShallow);
            else
                coef = releaseShallow + (releaseDeep - releaseShallow) * std::clamp (-previous / blendDb, 0.0f, 1.0f);
            return coef * previous + (1.0f - coef) * target;
        }

        /** step() when both release coefficients are the same, which makes the blend that
            coefficient exactly: both outcomes are formed and the comparison only picks
            one, so no step waits on a branch the detector's noise makes unpredictable. */
        float stepOneRelease (float previous, float target) const noexcept
        {
            const float attacked = attack * previous + (1.0f - attack) * target;
            const float released = releaseShallow * previous + (1.0f - releaseShallow) * target;
            return target < previous ? attacked : released;
        }
    };

    /** The part of step() after the detector: coefficient gliding, ballistics and output
        smoothing. */
    float stepFromTarget (float target, const KernelParams& p) noexcept;
};

} // namespace sv
