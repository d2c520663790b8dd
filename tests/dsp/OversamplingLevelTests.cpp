#include "ProcessorFixture.h"

#include <cmath>

namespace
{
class OversamplingLevel : public ::testing::TestWithParam<double>
{
};

/** The RMS level in dB of a -30 dBFS sine through the processor rendering at an index,
    measured over the last half of a quarter second (past the latency and the filters'
    settling). */
double levelDb (double rate, int osIndex, double hz)
{
    VcaProcessor p;
    test::setParam (p, "osRender", (float) osIndex);
    p.setNonRealtime (true);
    p.setRateAndBufferSizeDetails (rate, 512);
    p.prepareToPlay (rate, 512);
    const int n = (int) (rate * 0.25);
    auto audio = test::makeSine (2, n, rate, hz, juce::Decibels::decibelsToGain (-30.0f));
    test::renderBlocks (p, audio, 512);
    double sum = 0.0;
    for (int i = n / 2; i < n; ++i)
        sum += (double) audio.getSample (0, i) * audio.getSample (0, i);
    return 10.0 * std::log10 (sum / (n - n / 2));
}
} // namespace

// Oversampling must not change the level: every order within 0.02 dB of none, low in the
// band and high.
TEST_P (OversamplingLevel, EveryOrderKeepsTheLevelOfNone)
{
    const double rate = GetParam();
    for (double hz : { 1000.0, 10000.0 })
    {
        const double off = levelDb (rate, 0, hz);
        for (int index = 1; index <= 7; ++index)
        {
            SCOPED_TRACE (std::to_string (1 << index) + "x at " + std::to_string ((int) hz) + " Hz");
            EXPECT_NEAR (levelDb (rate, index, hz), off, 0.02);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, OversamplingLevel, ::testing::Values (44100.0, 48000.0, 96000.0),
                          [] (const ::testing::TestParamInfo<double>& rate) { return std::to_string ((int) rate.param); });
