#include "ProcessorFixture.h"

#include <cmath>
#include <limits>

namespace
{
struct BadSample
{
    const char* name;
    // standsFor is the value whose render the bad sample's render must equal exactly.
    float value, standsFor;
};

// NaN must behave as 0, +inf as +1 and -inf as -1.
constexpr BadSample badSamples[] = {
    { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f },
    { "PlusInf", std::numeric_limits<float>::infinity(), 1.0f },
    { "MinusInf", -std::numeric_limits<float>::infinity(), -1.0f },
};

struct Where
{
    const char* name;
    int sampleInBlock;
};

// The bad sample lands at 6 * 512 + offset, so between sample 3072 and 3583 of 12288.
constexpr int blockSize = 512, badBlock = 6, numBlocks = 24;
constexpr Where places[] = { { "First", 0 }, { "Middle", blockSize / 2 }, { "Last", blockSize - 1 } };
constexpr int channelCounts[] = { 1, 2 };

// The audio is taken by value and rendered in place, and the processed copy is returned.
// guardTrips is set to the processor's count after the render.
juce::AudioBuffer<float> renderThrough (int channels, juce::AudioBuffer<float> audio, int& guardTrips)
{
    VcaProcessor p;
    EXPECT_TRUE (test::setChannels (p, channels));
    // Threshold and mix are set before prepareToPlay, so the processor starts from these values.
    test::setParam (p, "threshold", -30.0f);
    test::setParam (p, "mixWetDry", 0.7f);
    p.setRateAndBufferSizeDetails (48000.0, blockSize);
    p.prepareToPlay (48000.0, blockSize);
    test::renderBlocks (p, audio, blockSize);
    guardTrips = p.guardTrips.load();
    return audio;
}

// The RMS of one block over all channels: the square root of the summed squares divided by 512
// times the channel count.
double blockRms (const juce::AudioBuffer<float>& b, int block)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = block * blockSize; i < (block + 1) * blockSize; ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    return std::sqrt (sum / (blockSize * b.getNumChannels()));
}
} // namespace

// One sample that is not a number must cost no more than the sample it stands for: the
// output is the one of the same programme with that sample replaced, bit for bit, and the
// block it sits in keeps sounding.
TEST (BadInput, OneSampleIsReplacedBeforeItReachesAnyState)
{
    for (int channels : channelCounts)
        for (const auto& bad : badSamples)
            for (const auto& where : places)
            {
                SCOPED_TRACE (std::to_string (channels) + " channel(s), " + bad.name + " at " + where.name);
                const auto music = test::makeSine (channels, numBlocks * blockSize, 48000.0, 330.0, 0.4f);
                const int at = badBlock * blockSize + where.sampleInBlock;
                auto withBad = music, withStandIn = music;
                // Only channel 0 is changed, so in stereo the second channel stays the plain sine.
                withBad.setSample (0, at, bad.value);
                withStandIn.setSample (0, at, bad.standsFor);

                int badTrips = 0, standInTrips = 0;
                const auto out = renderThrough (channels, withBad, badTrips);
                const auto expected = renderThrough (channels, withStandIn, standInTrips);
                EXPECT_EQ (badTrips, 0);
                EXPECT_EQ (standInTrips, 0);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < out.getNumSamples(); ++i)
                        ASSERT_EQ (out.getSample (c, i), expected.getSample (c, i)) << "channel " << c << ", sample " << i;

                const auto clean = renderThrough (channels, music, standInTrips);
                // The block holding the bad sample and the one after it must keep over half the
                // clean render's RMS.
                for (int block : { badBlock, badBlock + 1 })
                    EXPECT_GT (blockRms (out, block), 0.5 * blockRms (clean, block)) << "block " << block;
            }
}
