#include "dsp/CompKernel.h"

#include <gtest/gtest.h>
#include <cmath>
#include <juce_core/juce_core.h>
#include <vector>

namespace
{
/** The settings the audio path uses, with instant ballistics so one step shows the
    gain computer's target. */
sv::KernelParams instant (float thresholdDb = -18.0f, float kneeDb = 6.0f, float slope = 0.25f)
{
    sv::KernelParams p;
    p.kneeDb = kneeDb;
    p.slope = slope;
    p.thresholdDb = thresholdDb;
    p.attackCoef = p.releaseCoefDeep = p.releaseCoefShallow = 0.0f;
    p.coefGlideSamples = 0;
    return p;
}

float dbToLinear (float db) { return std::pow (10.0f, db / 20.0f); }
} // namespace

TEST (CompKernel, GainComputerAroundTheKnee)
{
    const struct { const char* what; float levelDb, kneeDb, expected; } cases[] = {
        { "far above the knee", 0.0f, 6.0f, -13.5f },
        { "at the threshold", -18.0f, 6.0f, -0.5625f },
        { "at the knee's lower edge", -21.0f, 6.0f, 0.0f },
        { "inside the knee, upper half", -16.0f, 6.0f, -(5.0f * 5.0f * 0.75f) / 12.0f },
        { "at the knee's upper edge", -15.0f, 6.0f, -2.25f },
        { "hard knee at the threshold", -18.0f, 0.0f, 0.0f },
        { "hard knee just above", -17.0f, 0.0f, -0.75f },
        { "peak of 0 reads as -120 dB", -1000.0f, 6.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        sv::CompKernel k;
        const float peak = c.levelDb < -500.0f ? 0.0f : dbToLinear (c.levelDb);
        EXPECT_NEAR (k.step (peak, 0.0f, instant (-18.0f, c.kneeDb)), c.expected, 2e-4f) << c.what;
        EXPECT_NEAR (k.lastGain, dbToLinear (k.grOutDb), 1e-6f) << c.what;
    }
}

TEST (CompKernel, FirstStepAfterResetTakesCoefficientsWithoutGliding)
{
    auto p = instant();
    p.attackCoef = 0.9f;
    p.releaseCoefDeep = 0.8f;
    p.releaseCoefShallow = 0.7f;
    p.coefGlideSamples = 100;
    sv::CompKernel k;
    k.step (1.0f, 0.0f, p);
    EXPECT_FLOAT_EQ (k.attackCoef, 0.9f);
    EXPECT_FLOAT_EQ (k.releaseCoefDeep, 0.8f);
    EXPECT_FLOAT_EQ (k.releaseCoefShallow, 0.7f);
    EXPECT_NEAR (k.grDb, 0.1f * -13.5f, 1e-5f);

    // Later steps glide toward new parameters, 1 % of the way per step.
    p.attackCoef = 0.5f;
    k.step (1.0f, 0.0f, p);
    EXPECT_NEAR (k.attackCoef, 0.9f + 0.01f * (0.5f - 0.9f), 1e-6f);

    k.reset();
    EXPECT_EQ (k.attackCoef, 0.0f);
    EXPECT_EQ (k.lastGain, 1.0f);
}

TEST (CompKernel, ReleaseBlendsBetweenShallowAndDeep)
{
    auto p = instant();
    p.releaseCoefShallow = 0.9f;
    p.releaseCoefDeep = 0.5f;
    p.releaseBlendDb = 6.0f;
    const struct { float fromDb, coef; } cases[] = { { 0.0f, 0.9f }, { -3.0f, 0.7f }, { -6.0f, 0.5f }, { -12.0f, 0.5f } };
    for (const auto& c : cases)
    {
        sv::CompKernel k;
        k.attackCoef = 0.3f; // not a fresh kernel: keep the stored coefficients
        k.releaseCoefShallow = 0.9f;
        k.releaseCoefDeep = 0.5f;
        k.grDb = c.fromDb;
        p.coefGlideSamples = 1000; // the release coefficients already sit on theirs
        const float out = k.step (0.0f, 0.0f, p);
        EXPECT_NEAR (out, c.coef * c.fromDb, 1e-5f) << c.fromDb;
    }
}

TEST (CompKernel, MeanSquareAndFeedbackPaths)
{
    auto p = instant();
    p.rmsDetect = true;
    p.rmsCoef = 0.0f;
    sv::CompKernel k;
    // A mean square of 1 is 0 dB whatever the peak says.
    EXPECT_NEAR (k.step (0.0f, 1.0f, p), -13.5f, 1e-4f);
    EXPECT_DOUBLE_EQ (k.meanSquare, 1.0);

    p.rmsCoef = 0.5f;
    sv::CompKernel averaging;
    averaging.step (0.0f, 1.0f, p);
    EXPECT_DOUBLE_EQ (averaging.meanSquare, 0.5);

    auto fb = instant();
    fb.feedback = true;
    sv::CompKernel withFeedback;
    withFeedback.lastGain = 0.5f; // the previous step's gain scales the detector
    EXPECT_NEAR (withFeedback.step (1.0f, 0.0f, fb), 0.75f * (20.0f * std::log10 (0.5f) + 18.0f) * -1.0f, 1e-3f);
}

TEST (CompKernel, OutputSmoothing)
{
    auto p = instant();
    p.outSmoothCoef = 0.5f;
    sv::CompKernel k;
    EXPECT_NEAR (k.step (1.0f, 0.0f, p), -6.75f, 1e-5f);
    EXPECT_NEAR (k.grDb, -13.5f, 1e-5f);
}

TEST (CompKernel, TimeToCoefficient)
{
    const double rate = 48000.0;
    EXPECT_FLOAT_EQ (sv::timeToCoef (0.01, rate), (float) std::exp (-1.0 / (rate * (0.01 / 2.299999952316284))));
    // Times near zero are limited to 10 microseconds.
    EXPECT_FLOAT_EQ (sv::timeToCoef (0.0, rate), (float) std::exp (-1.0 / (rate * 0.00001)));
}

// The block path skips the coefficient glide once it has settled and takes its level and
// gain from the vector math; it must still follow step() sample by sample (to the vector
// math's rounding), through changes of the settings that start a glide again, with a
// programme-dependent release and with a single one, the last block with it settled from
// its start (the path that interleaves the vector math with the ballistics).
TEST (CompKernel, BlockPathFollowsTheStepPath)
{
    auto settings = [] (float attackMs, float releaseMs, float thresholdDb, float deepReleaseMs = 150.0f) {
        sv::KernelParams p;
        p.thresholdDb = thresholdDb;
        p.attackCoef = sv::timeToCoef (attackMs * 0.001, 96000.0);
        p.releaseCoefDeep = sv::timeToCoef (deepReleaseMs * 0.001, 96000.0);
        p.releaseCoefShallow = sv::timeToCoef (releaseMs * 0.001, 96000.0);
        p.coefGlideSamples = 14000; // longer than a block, so blocks end mid-glide
        return p;
    };
    const sv::KernelParams blocks[] = { settings (10, 1800, -18), settings (10, 1800, -18), settings (0.1f, 50, -30),
                                        settings (0.1f, 50, -30), settings (80, 400, -6), settings (80, 400, -6),
                                        settings (5, 120, -24, 120), settings (5, 120, -24, 120),
                                        settings (5, 120, -24, 120) };
    sv::CompKernel stepped, blockwise;
    juce::Random random (7);
    int changedBlocks = 0;
    for (const auto& p : blocks)
    {
        std::vector<float> peaks (9000);
        for (size_t i = 0; i < peaks.size(); ++i) // bursts and pauses
            peaks[i] = (i / 1500) % 2 == 0 ? random.nextFloat() : 0.01f * random.nextFloat();
        auto gains = peaks;
        const float smallest = blockwise.processPeaks (gains.data(), (int) gains.size(), p);
        float expectedSmallest = 0.0f;
        for (size_t i = 0; i < peaks.size(); ++i)
        {
            const float grDb = stepped.step (peaks[i], 0.0f, p);
            expectedSmallest = std::min (expectedSmallest, grDb);
            ASSERT_NEAR (gains[i], std::pow (10.0f, grDb * 0.05f), 1e-5f * gains[i]) << "sample " << i;
        }
        EXPECT_NEAR (smallest, expectedSmallest, 1e-4f);
        changedBlocks += blockwise.attackCoef != p.attackCoef ? 1 : 0;
        EXPECT_NEAR (blockwise.attackCoef, stepped.attackCoef, 1e-6f);
    }
    EXPECT_GT (changedBlocks, 0) << "no block ended mid-glide, so the skip was never tested";
}

// The glide must land on the new coefficients exactly and in its count of steps, at any
// rate: a glide that stops short runs the ballistics at the wrong speed for good.
TEST (CompKernel, GlideLandsExactlyOnTheNewCoefficients)
{
    const struct { const char* what; double rate; double fromAttackMs, toAttackMs, fromReleaseMs, toReleaseMs; } cases[] = {
        { "48 kHz, faster attack", 48000.0, 100.0, 0.1, 200.0, 200.0 },
        { "192 kHz x 128, slower attack", 192000.0 * 128, 0.1, 100.0, 50.0, 50.0 },
        { "192 kHz x 128, slower release", 192000.0 * 128, 5.0, 5.0, 50.0, 2000.0 },
        { "96 kHz x 16, both", 96000.0 * 16, 30.0, 1.0, 1800.0, 150.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto settings = [&c] (double attackMs, double releaseMs) {
            sv::KernelParams p;
            p.attackCoef = sv::timeToCoef (attackMs * 0.001, c.rate);
            p.releaseCoefDeep = p.releaseCoefShallow = sv::timeToCoef (releaseMs * 0.001, c.rate);
            p.coefGlideSamples = sv::coefGlideSamplesAt (c.rate);
            return p;
        };
        const auto before = settings (c.fromAttackMs, c.fromReleaseMs);
        const auto after = settings (c.toAttackMs, c.toReleaseMs);
        EXPECT_NEAR (after.coefGlideSamples, 0.03 * c.rate, 1.0);

        sv::CompKernel k;
        k.step (0.5f, 0.0f, before);
        std::vector<float> peaks ((size_t) after.coefGlideSamples - 1, 0.5f);
        k.processPeaks (peaks.data(), (int) peaks.size(), after);
        EXPECT_TRUE (k.isGliding (after)) << "landed a step early";
        k.step (0.5f, 0.0f, after);
        EXPECT_EQ (k.attackCoef, after.attackCoef);
        EXPECT_EQ (k.releaseCoefDeep, after.releaseCoefDeep);
        EXPECT_EQ (k.releaseCoefShallow, after.releaseCoefShallow);
        EXPECT_FALSE (k.isGliding (after));
    }
}

TEST (CompKernel, NewCoefficientsMidGlideStartAFreshGlideFromWhereItIs)
{
    auto p = instant();
    p.attackCoef = p.releaseCoefDeep = p.releaseCoefShallow = 0.9f;
    p.coefGlideSamples = 10;
    sv::CompKernel k;
    k.step (0.0f, 0.0f, p);
    p.attackCoef = 0.8f;
    for (int i = 0; i < 5; ++i)
        k.step (0.0f, 0.0f, p);
    const float halfway = k.attackCoef;
    EXPECT_NEAR (halfway, 0.85f, 1e-6f);

    p.attackCoef = 0.5f;
    k.step (0.0f, 0.0f, p);
    EXPECT_NEAR (k.attackCoef, halfway + 0.1f * (0.5f - halfway), 1e-6f);
    for (int i = 0; i < 9; ++i)
        k.step (0.0f, 0.0f, p);
    EXPECT_EQ (k.attackCoef, 0.5f);
}
