#include "assist/OfflineRerun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int burstPeriod = 24000; // a burst every half second
constexpr int bursts = 8;
constexpr int gateOpensAt = 12000; // the gate leaves out the first quarter second, as the analysis's does
constexpr int hostBlock = 512;     // the plug-in's blocks, not the re-run's chunks

/** Bursts of a 60 Hz and a 1.1 kHz tone decaying over 40 ms, peaking near -6 dBFS: the
    low tone is what the side-chain filter takes away. Each burst makes one hit. */
std::vector<float> burstRecording()
{
    std::vector<float> x ((size_t) (bursts * burstPeriod));
    for (size_t i = 0; i < x.size(); ++i)
    {
        const double t = (double) (i % burstPeriod) / rate;
        x[i] = (float) (std::exp (-t / 0.04) * (0.33 * std::sin (2.0 * M_PI * 60.0 * t) + 0.17 * std::sin (2.0 * M_PI * 1100.0 * t)));
    }
    return x;
}

struct Measured
{
    double perHitGrDb = 0.0, makeupDb = 0.0;
};

/** What the signal path does to the recording at the settings, driven as the plug-in
    drives it: the mean over the gated-in bursts of each burst's deepest reduction, read
    from the kernel's gains, and the mean over the gated samples of the input's level less
    the output's, both levels the meters' 65 ms mean square. */
Measured measureWithThePath (const std::vector<float>& x, const sv::SignalSettings& settings,
                             const std::vector<std::uint8_t>& gate)
{
    const int n = (int) x.size();
    std::vector<float> out = x, gains (x.size());
    sv::SignalPath path;
    path.prepare (rate, hostBlock, 1, settings);
    for (int start = 0; start < n; start += hostBlock)
    {
        float* io[] = { out.data() + start };
        path.process (io, 1, std::min (hostBlock, n - start), settings, gains.data() + start);
    }

    Measured m;
    int hits = 0;
    for (int b = 0; b < bursts; ++b)
    {
        const auto deepest = std::min_element (gains.begin() + b * burstPeriod, gains.begin() + (b + 1) * burstPeriod);
        if (gate[(size_t) (deepest - gains.begin())] != 0)
        {
            m.perHitGrDb += -20.0 * std::log10 ((double) *deepest);
            ++hits;
        }
    }
    m.perHitGrDb /= hits;

    const double coef = std::exp (-1.0 / (rate * 0.065)), gain = std::pow (10.0, settings.inputGainDb / 20.0);
    auto levelDb = [] (double energy) { return 10.0 * std::log10 (std::max (energy, 1e-12)); };
    double inEnergy = 0.0, outEnergy = 0.0;
    int gated = 0;
    for (int i = 0; i < n; ++i)
    {
        const double in = gain * x[(size_t) i];
        inEnergy = coef * inEnergy + (1.0 - coef) * in * in;
        outEnergy = coef * outEnergy + (1.0 - coef) * (double) out[(size_t) i] * out[(size_t) i];
        if (gate[(size_t) i] != 0)
        {
            m.makeupDb += levelDb (inEnergy) - levelDb (outEnergy);
            ++gated;
        }
    }
    m.makeupDb /= gated;
    return m;
}
} // namespace

// The re-run is the plug-in's own path at the recording's rate: at each threshold tried,
// one after another on the same re-run, its per-hit reduction and makeup are what the
// path does to the recording with the proposed input gain, no output gain and no
// oversampling, whatever the present output gain and oversampling are.
TEST (OfflineRerun, MeasuresWhatTheSignalPathDoesToTheRecording)
{
    sv::SignalSettings filteredAndMixed;
    filteredAndMixed.scHpFreqHz = 150.0f;
    filteredAndMixed.wetShare = 0.7f;
    filteredAndMixed.ratio = 6.0f;
    filteredAndMixed.attackMs = 1.0f;
    filteredAndMixed.releaseMs = 120.0f;
    sv::SignalSettings automaticWithOutputAndOversampling;
    automaticWithOutputAndOversampling.autoRelease = true;
    automaticWithOutputAndOversampling.outputGainDb = 8.0f;
    automaticWithOutputAndOversampling.osLiveIndex = 3;
    automaticWithOutputAndOversampling.osRenderIndex = 5;
    automaticWithOutputAndOversampling.nonRealtime = true;

    const struct
    {
        const char* name;
        sv::SignalSettings present;
        float inputGainDb;
        float thresholdsDb[2];
    } cases[] = {
        { "default settings", {}, 0.0f, { -20.0f, -14.0f } },
        { "side-chain filter, mix, fast attack, +6 dB in", filteredAndMixed, 6.0f, { -24.0f, -16.0f } },
        { "automatic release, output gain and oversampling set, -3 dB in", automaticWithOutputAndOversampling, -3.0f,
          { -22.0f, -30.0f } },
    };

    const auto x = burstRecording();
    std::vector<std::uint8_t> gate (x.size(), 1);
    std::fill_n (gate.begin(), gateOpensAt, 0);
    const sv::AssistEngine::Capture capture { x.data(), nullptr, (int) x.size(), rate };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const sv::AssistEngine::Settings settings { c.present };
        sv::OfflineRerun rerun (capture, settings, c.inputGainDb, gate.data(), sv::AssistEngine::runToTheEnd);
        for (const float thresholdDb : c.thresholdsDb)
        {
            SCOPED_TRACE (thresholdDb);
            const auto outcome = rerun.run (thresholdDb);
            ASSERT_TRUE (outcome.has_value());

            auto atThreshold = c.present;
            atThreshold.inputGainDb = c.inputGainDb;
            atThreshold.thresholdDb = thresholdDb;
            atThreshold.outputGainDb = 0.0f;
            atThreshold.osLiveIndex = atThreshold.osRenderIndex = 0;
            const auto expected = measureWithThePath (x, atThreshold, gate);
            EXPECT_GT (expected.perHitGrDb, 1.0); // the case compresses
            EXPECT_NEAR (outcome->perHitGrDb, expected.perHitGrDb, 0.001);
            EXPECT_NEAR (outcome->makeupDb, expected.makeupDb, 0.001);
        }
    }
}
