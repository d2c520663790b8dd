// The side-chain bus and the detector's source, in the processor and the signal path.
#include "ProcessorFixture.h"

#include "dsp/SignalPath.h"

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512, length = 24000;

/** A loud sine in the main channels and noise in the side chain's, as one host buffer. */
juce::AudioBuffer<float> hostBuffer (int channels, int sideChainChannels)
{
    auto buffer = test::makeSine (channels + sideChainChannels, length, rate, 220.0, 0.8f);
    juce::Random random (5);
    for (int c = channels; c < channels + sideChainChannels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

/** The main channels after a render at the layout, with the default (internal) source. */
juce::AudioBuffer<float> renderInternal (int channels, int sideChainChannels)
{
    VcaProcessor processor;
    EXPECT_TRUE (processor.setBusesLayout (VcaProcessor::layoutFor (channels, sideChainChannels)));
    test::setParam (processor, "threshold", -30.0f);
    processor.prepareToPlay (rate, blockSize);
    auto buffer = hostBuffer (channels, sideChainChannels);
    test::renderBlocks (processor, buffer, blockSize);
    buffer.setSize (channels, length, true);
    return buffer;
}
} // namespace

// An enabled side-chain bus changes nothing while the detector listens to the track.
TEST (SideChainBus, InternalSourceRendersAsWithoutTheBus)
{
    for (const int channels : { 1, 2 })
    {
        const auto without = renderInternal (channels, 0);
        for (const int sideChainChannels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (channels) + " + " + juce::String (sideChainChannels));
            const auto with = renderInternal (channels, sideChainChannels);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (with.getSample (c, i), without.getSample (c, i)) << c << " at " << i;
        }
    }
}

// The external source with nothing feeding it, or silence, is a detector that hears
// nothing: not a sample of the loud track is reduced.
TEST (SideChainBus, ExternalSourceWithoutSignalReducesNothing)
{
    const auto silence = test::makeConstant (2, blockSize, 0.0f);
    const float* silentChannels[] = { silence.getReadPointer (0), silence.getReadPointer (1) };
    const struct { const char* name; sv::SideChainInput sideChain; } cases[] = {
        { "no side chain", {} },
        { "a silent one", { silentChannels, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sv::SignalSettings settings;
        settings.externalSideChain = true;
        settings.stereoLink = 0.5f;
        sv::SignalPath path;
        path.prepare (rate, blockSize, 2, settings);
        auto audio = test::makeConstant (2, blockSize, 1.0f);
        std::vector<float> gains (blockSize, 0.0f);
        for (int b = 0; b < 8; ++b)
        {
            path.process (audio.getArrayOfWritePointers(), 2, blockSize, settings, gains.data(), c.sideChain);
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (gains[(size_t) i], 1.0f) << b << " at " << i;
        }
        EXPECT_EQ (path.getGainReductionDb(), 0.0f);
    }
}
