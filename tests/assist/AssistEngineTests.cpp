#include "assist/AssistEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

/** A recording as the capture step makes it from a mono input: the samples and their squares. */
struct Recording
{
    std::vector<float> mono;
    std::vector<float> meanSquare;

    /** Appends a 1 kHz sine whose peak sits at peakDbfs. */
    Recording& sine (double seconds, double peakDbfs)
    {
        const auto amplitude = (float) std::pow (10.0, peakDbfs / 20.0);
        const int n = (int) (seconds * rate);
        for (int i = 0; i < n; ++i)
            append (amplitude * (float) std::sin (2.0 * M_PI * 1000.0 * (double) mono.size() / rate));
        return *this;
    }

    /** Appends drum-like hits: 50 ms noise bursts decaying fast, twice a second. */
    Recording& hits (double seconds, double peakDbfs)
    {
        std::mt19937 random (7);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const auto amplitude = (float) std::pow (10.0, peakDbfs / 20.0);
        const int n = (int) (seconds * rate), period = (int) (rate / 2);
        for (int i = 0; i < n; ++i)
            append (amplitude * noise (random) * (float) std::exp (-(double) (i % period) / (0.05 * rate)));
        return *this;
    }

    /** Appends a drum loop at 120 BPM whose loudest sample peaks at peakDbfs: a kick
        on beats one and three, a snare on two and four, closed hats on the eighths. */
    Recording& drums (double seconds, double peakDbfs)
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const int n = (int) (seconds * rate);
        std::vector<float> x ((size_t) n);
        float peak = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate, beat = std::fmod (t, 0.5), bar = std::fmod (t, 1.0), eighth = std::fmod (t, 0.25);
            const bool snareBeat = bar >= 0.5;
            const double kick = snareBeat ? 0.0 : std::exp (-beat * 18.0) * std::sin (2.0 * M_PI * (50.0 + 90.0 * std::exp (-beat * 40.0)) * beat);
            const double snare = snareBeat ? std::exp (-beat * 25.0) * (0.6 * noise (random) + 0.4 * std::sin (2.0 * M_PI * 190.0 * beat)) : 0.0;
            const double hat = 0.25 * std::exp (-eighth * 90.0) * noise (random);
            x[(size_t) i] = (float) (kick + 0.8 * snare + hat);
            peak = std::max (peak, std::abs (x[(size_t) i]));
        }
        const auto scale = (float) std::pow (10.0, peakDbfs / 20.0) / peak;
        for (const float v : x)
            append (v * scale);
        return *this;
    }

    void append (float x)
    {
        mono.push_back (x);
        meanSquare.push_back (x * x);
    }

    sv::AssistEngine::Capture capture() const { return { mono.data(), meanSquare.data(), (int) mono.size(), rate }; }

    sv::AssistEngine::Result analyse (const sv::AssistEngine::Settings& settings) const
    {
        const auto result = sv::AssistEngine::analyse (capture(), settings);
        EXPECT_TRUE (result.has_value());
        return result.value_or (sv::AssistEngine::Result {});
    }
};

sv::AssistEngine::Settings settingsWith (double vuRefDb, float inputGainDb = 0.0f)
{
    sv::AssistEngine::Settings s;
    s.vuRefDb = vuRefDb;
    s.signal.inputGainDb = inputGainDb;
    return s;
}
} // namespace

TEST (AssistEngine, InputGainBringsTheProgrammeToZeroVu)
{
    const struct
    {
        const char* name;
        double vuRefDb;
        float presentGainDb;
        double peakDbfs;
        float proposedDb;
        bool clamped;
    } cases[] = {
        { "sine peak at the reference", -18.0, 0.0f, -18.0, 0.0f, false },
        { "sine peak at a -30 reference", -30.0, 0.0f, -30.0, 0.0f, false },
        { "6 dB under, present gain already +6", -18.0, 6.0f, -24.0, 6.0f, false },
        { "30 dB under the reference", -18.0, 0.0f, -48.0, 24.0f, true },
        { "28 dB over a -30 reference", -30.0, 0.0f, -2.0, -24.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = Recording().sine (3.0, c.peakDbfs).analyse (settingsWith (c.vuRefDb, c.presentGainDb));
        EXPECT_NEAR (r.inputGainDb, c.proposedDb, 0.05f);
        EXPECT_EQ (r.inputClamped, c.clamped);
    }
}

// Drum loops at three levels, through three ratios and both release modes: each depth
// meets its target, and a deeper target takes a lower threshold.
TEST (AssistEngine, DepthSetsTheThresholdForItsPerHitReduction)
{
    const struct
    {
        const char* name;
        double peakDbfs;
        float ratio;
        bool autoRelease;
    } cases[] = {
        { "quiet loop, 4:1", -30.0, 4.0f, false },
        { "mid loop, 2:1, auto release", -14.0, 2.0f, true },
        { "normalised loop, 8:1", -0.5, 8.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto recording = Recording().drums (6.0, c.peakDbfs);
        float previousThreshold = 1.0f;
        for (const int depth : { 0, 1, 2 })
        {
            SCOPED_TRACE (depth);
            auto s = settingsWith (-18.0);
            s.signal.ratio = c.ratio;
            s.signal.autoRelease = c.autoRelease;
            s.depth = depth;
            const auto r = recording.analyse (s);
            EXPECT_FALSE (r.offTarget);
            EXPECT_NEAR (r.perHitGrDb, (float) sv::AssistEngine::targetDb (depth), 0.3f);
            EXPECT_LT (r.thresholdDb, previousThreshold);
            EXPECT_GE (r.thresholdDb, -48.0f);
            EXPECT_LE (r.thresholdDb, 0.0f);
            EXPECT_FLOAT_EQ (r.thresholdDb * 10.0f, std::round (r.thresholdDb * 10.0f)); // on the knob's 0.1 dB grid
            previousThreshold = r.thresholdDb;
        }
    }
}

// A quiet sine the input gain cannot lift to 0 VU stays under the knee even at the
// lowest threshold: the nearest is the bottom of the range, and the result says so.
TEST (AssistEngine, TargetOutOfReachTakesTheNearestThresholdAndSaysSo)
{
    const auto r = Recording().sine (3.0, -80.0).analyse (settingsWith (-18.0));
    EXPECT_TRUE (r.inputClamped);
    EXPECT_EQ (r.thresholdDb, -48.0f);
    EXPECT_TRUE (r.offTarget);
    EXPECT_LT (r.perHitGrDb, 1.0f);
}

TEST (AssistEngine, OutputGainMatchesTheLoudnessAtTheChosenThreshold)
{
    // The deeper the reduction, the more makeup the same loop needs.
    const auto recording = Recording().drums (6.0, -6.0);
    float previous = 0.0f;
    for (const int depth : { 0, 1, 2 })
    {
        auto s = settingsWith (-18.0);
        s.depth = depth;
        const auto r = recording.analyse (s);
        EXPECT_GT (r.outputGainDb, previous) << depth;
        previous = r.outputGainDb;
    }
}

TEST (AssistEngine, RaisedStopFlagEndsTheAnalysisWithoutAResult)
{
    const auto recording = Recording().drums (3.0, -6.0);
    const std::atomic<bool> stop { true };
    EXPECT_FALSE (sv::AssistEngine::analyse (recording.capture(), settingsWith (-18.0), stop).has_value());
}

TEST (AssistEngine, OutputGainMatchesLoudnessOnlyWhenThereIsWetSignal)
{
    const auto recording = Recording().hits (4.0, -6.0);
    auto s = settingsWith (-18.0);
    s.signal.ratio = 10.0f;
    s.signal.attackMs = 0.1f;

    s.signal.wetShare = 0.0f;
    EXPECT_EQ (recording.analyse (s).outputGainDb, 0.0f);

    // With the wet path the same material is squashed and needs makeup.
    s.signal.wetShare = 1.0f;
    const auto wet = recording.analyse (s);
    EXPECT_GT (wet.outputGainDb, 1.0f);
    EXPECT_GT (wet.perHitGrDb, 1.0f);
}

TEST (AssistEngine, HigherRatioMeetsTheSameTargetWithAHigherThreshold)
{
    const auto recording = Recording().hits (4.0, -6.0);
    float previous = -100.0f;
    for (const float ratio : { 1.5f, 2.0f, 4.0f, 8.0f })
    {
        auto s = settingsWith (-18.0);
        s.signal.ratio = ratio;
        const auto r = recording.analyse (s);
        EXPECT_GT (r.thresholdDb, previous) << ratio;
        EXPECT_EQ (r.offTarget, sv::AssistEngine::isOffTarget (r.perHitGrDb, s.depth));
        previous = r.thresholdDb;
    }
}

// Recordings that differ only where the gate does not look must give the same proposal;
// the last pair differs where it does look, to show the comparison can tell.
TEST (AssistEngine, GateIgnoresTheFirstQuarterSecondAndPartsTwelveDbBelowTheTop)
{
    const struct
    {
        const char* name;
        Recording a, b;
        bool same;
    } cases[] = {
        { "onset at -10 dB or -5 dB for 240 ms",
          Recording().sine (0.24, -28.0).sine (4.0, -18.0), Recording().sine (0.24, -23.0).sine (4.0, -18.0), true },
        { "second half 30 dB or 40 dB down",
          Recording().sine (2.0, -18.0).sine (2.0, -48.0), Recording().sine (2.0, -18.0).sine (2.0, -58.0), true },
        { "second half 4 dB or 8 dB down",
          Recording().sine (2.0, -18.0).sine (2.0, -22.0), Recording().sine (2.0, -18.0).sine (2.0, -26.0), false },
    };
    auto s = settingsWith (-18.0);
    s.signal.ratio = 10.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto ra = c.a.analyse (s), rb = c.b.analyse (s);
        const float differenceDb = std::abs (ra.inputGainDb - rb.inputGainDb);
        if (c.same)
        {
            EXPECT_LT (differenceDb, 0.03f);
            EXPECT_NEAR (ra.outputGainDb, rb.outputGainDb, 0.03f);
        }
        else
            EXPECT_GT (differenceDb, 1.0f);
    }
}

TEST (AssistEngine, EmptyRecordingGivesNeutralFiniteProposal)
{
    const auto r = Recording().analyse (settingsWith (-18.0));
    EXPECT_EQ (r.outputGainDb, 0.0f);
    EXPECT_EQ (r.perHitGrDb, 0.0f);
    EXPECT_TRUE (std::isfinite (r.inputGainDb));
}
