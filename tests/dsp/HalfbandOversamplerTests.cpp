#include "dsp/HalfbandOversampler.h"

#include <gtest/gtest.h>
#include <cmath>
#include <random>

namespace
{
using Block = juce::dsp::AudioBlock<float>;

constexpr int maxBlock = 512;
constexpr int blockSizes[] = { 512, 17, 1, 300, 64, 511, 128 };
// Both run the same sums; allow a few rounding steps of a full-scale sample.
constexpr float tolerance = 1.0e-6f;

float largestDifference (const Block& a, const Block& b)
{
    float worst = 0.0f;
    for (size_t c = 0; c < a.getNumChannels(); ++c)
        for (size_t i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample ((int) c, (int) i) - b.getSample ((int) c, (int) i)));
    return worst;
}

/** Our oversampler beside the framework's, fed the same stereo programme (noise on a
    sine, peaks near full scale) in blocks of varying size. */
struct OversamplerPair : public ::testing::TestWithParam<int>
{
    static constexpr int channels = 2;
    juce::dsp::Oversampling<float> reference { channels, (size_t) GetParam(),
                                               juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple,
                                               true, true };
    sv::HalfbandOversampler ours { channels, GetParam() };
    juce::AudioBuffer<float> input { channels, maxBlock }, outReference { channels, maxBlock }, outOurs { channels, maxBlock };
    std::mt19937 noise { 1234 };
    double phase = 0.0;

    void SetUp() override
    {
        reference.initProcessing (maxBlock);
        ours.initProcessing (maxBlock);
    }

    void fill (int n)
    {
        std::uniform_real_distribution<float> uniform (-0.4f, 0.4f);
        for (int i = 0; i < n; ++i, phase += 0.031)
            for (int c = 0; c < channels; ++c)
                input.setSample (c, i, 0.55f * (float) std::sin (phase * (c + 1)) + uniform (noise));
    }

    /** Runs one block through both; checks the upsampled blocks and, after the same
        bend of each, the downsampled ones. */
    void runBlock (int n, bool down)
    {
        fill (n);
        const Block in (input.getArrayOfWritePointers(), channels, (size_t) n);
        auto upReference = reference.processSamplesUp (in);
        auto upOurs = ours.processSamplesUp (in);
        ASSERT_EQ (upOurs.getNumSamples(), upReference.getNumSamples());
        ASSERT_EQ (upOurs.getNumChannels(), upReference.getNumChannels());
        EXPECT_LE (largestDifference (upOurs, upReference), tolerance) << "upsampled, block of " << n;
        if (! down)
            return;

        for (auto* block : { &upReference, &upOurs })
            for (size_t c = 0; c < channels; ++c)
                for (size_t i = 0; i < block->getNumSamples(); ++i)
                    block->setSample ((int) c, (int) i, std::tanh (1.7f * block->getSample ((int) c, (int) i)));

        Block blockReference (outReference.getArrayOfWritePointers(), channels, (size_t) n);
        Block blockOurs (outOurs.getArrayOfWritePointers(), channels, (size_t) n);
        reference.processSamplesDown (blockReference);
        ours.processSamplesDown (blockOurs);
        EXPECT_LE (largestDifference (blockOurs, blockReference), tolerance) << "downsampled, block of " << n;
    }

    void runBlocks (bool down)
    {
        for (int n : blockSizes)
            runBlock (n, down);
    }
};
} // namespace

TEST_P (OversamplerPair, ReportsTheFrameworksLatency)
{
    EXPECT_EQ (ours.getLatencyInSamples(), reference.getLatencyInSamples());
    EXPECT_EQ (ours.getLatencyInSamples(), std::floor (ours.getLatencyInSamples())) << "integer latency";
    EXPECT_EQ ((size_t) ours.getOversamplingFactor(), reference.getOversamplingFactor());
}

/** The orders whose stages are all the framework's own design (from 16x on, the stages of
    weak stop-band are normalised). */
class FrameworkDesign : public OversamplerPair
{
};

TEST_P (FrameworkDesign, UpsamplesLikeTheFramework)
{
    runBlocks (false);
}

TEST_P (FrameworkDesign, UpAndDownLikeTheFramework)
{
    runBlocks (true);
}

TEST_P (FrameworkDesign, StartsAfreshAfterReset)
{
    runBlocks (true);
    reference.reset();
    ours.reset();
    runBlocks (true);
}

TEST_P (OversamplerPair, DelaysAnImpulseByTheReportedLatency)
{
    // A unit impulse through up and down comes out centred on the reported latency.
    const int latency = (int) ours.getLatencyInSamples();
    juce::AudioBuffer<float> io (channels, maxBlock);
    io.clear();
    io.setSample (0, 0, 1.0f);
    Block block (io.getArrayOfWritePointers(), channels, maxBlock);
    ours.processSamplesUp (block);
    ours.processSamplesDown (block);
    const float* y = io.getReadPointer (0);
    const auto peak = std::max_element (y, y + maxBlock, [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ (peak - y, latency);
}

// A constant comes back at its own level within 0.02 dB, upsampled (what the detector
// sees) and down again: the framework's steep designs miss unity by less than that.
TEST_P (OversamplerPair, PassesAConstantAtUnityGain)
{
    constexpr float constantLevel = 0.25f;
    const float unityTolerance = constantLevel * (juce::Decibels::decibelsToGain (0.02f) - 1.0f);
    juce::AudioBuffer<float> io (channels, maxBlock);
    for (int b = 0; b < 8; ++b)
    {
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (io.getWritePointer (c), constantLevel, maxBlock);
        Block block (io.getArrayOfWritePointers(), channels, maxBlock);
        auto up = ours.processSamplesUp (block);
        for (size_t i = up.getNumSamples() / 2; b == 7 && i < up.getNumSamples(); ++i)
            ASSERT_NEAR (up.getSample (0, (int) i), constantLevel, unityTolerance) << "upsampled sample " << i;
        ours.processSamplesDown (block);
    }
    for (int i = maxBlock / 2; i < maxBlock; ++i)
        ASSERT_NEAR (io.getSample (0, i), constantLevel, unityTolerance) << "sample " << i;
}

const auto orderName = [] (const ::testing::TestParamInfo<int>& order) { return std::to_string (1 << order.param) + "x"; };
INSTANTIATE_TEST_SUITE_P (EveryOrder, OversamplerPair, ::testing::Range (1, 8), orderName);
INSTANTIATE_TEST_SUITE_P (UpTo8x, FrameworkDesign, ::testing::Range (1, 4), orderName);
