#include "dsp/DetectorFeed.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int maxBlock = 64;

/** An audio and a detector rack at the same index, as the processor keeps them. */
struct RackPair
{
    sv::OsRack audio, detector;

    RackPair (int audioChannels)
    {
        audio.prepare (48000.0, maxBlock, audioChannels);
        detector.prepare (48000.0, maxBlock, 2);
    }

    void select (int index)
    {
        audio.selectIndex (index, index, false, true);
        detector.selectIndex (index, index, false, true);
        detector.matchIndex (audio.getIndex());
    }
};

struct Scenario
{
    const char* name;
    int audioChannels;
    std::vector<int> indexSchedule; // one oversampling index per stretch of blocks
};

class DetectorFeedTest : public ::testing::TestWithParam<Scenario> {};

// The detector signal with the feed's shortcut must equal, bit for bit, the one
// a detector that always upsamples its own input would see: through runs with and
// without the side-chain filter (stood in for by a gain), runs shorter than the
// filters' memory, and changes of index.
TEST_P (DetectorFeedTest, DetectorSeesWhatItsOwnUpsamplingWouldGive)
{
    const auto& scenario = GetParam();
    const int cu = scenario.audioChannels;
    RackPair reference (cu), shortcut (cu);
    sv::DetectorFeed feed;
    juce::Random random (11);

    juce::AudioBuffer<float> audio (cu, maxBlock), referenceAudio (cu, maxBlock), sideChain (2, maxBlock);
    int block = 0, sharedBlocks = 0;
    for (int index : scenario.indexSchedule)
    {
        reference.select (index);
        shortcut.select (index);
        const int factor = 1 << index;
        for (int b = 0; b < 60; ++b, ++block)
        {
            // Filter runs from a single short block up to several hundred samples.
            const bool filtered = (block % 17) < 1 + (block / 17) % 3 && block % 5 != 0;
            const int n = 1 + random.nextInt (maxBlock);
            for (int c = 0; c < cu; ++c)
                for (int i = 0; i < n; ++i)
                    audio.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
            referenceAudio.makeCopyOf (audio, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    sideChain.setSample (c, i, audio.getSample (std::min (c, cu - 1), i) * (filtered ? 0.5f : 1.0f));

            juce::dsp::AudioBlock<float> scBlock (sideChain.getArrayOfWritePointers(), 2, (size_t) n);
            juce::dsp::AudioBlock<float> refBlock (referenceAudio.getArrayOfWritePointers(), (size_t) cu, (size_t) n);
            juce::dsp::AudioBlock<float> audioBlock (audio.getArrayOfWritePointers(), (size_t) cu, (size_t) n);
            const bool shared = feed.shareAudio (shortcut.audio, shortcut.detector, ! filtered, n, cu);
            if (index == 0)
                continue;
            sharedBlocks += shared ? 1 : 0;
            reference.audio.active().processSamplesUp (refBlock);
            auto expected = reference.detector.active().processSamplesUp (scBlock);

            auto audioUp = shortcut.audio.active().processSamplesUp (audioBlock);
            auto actual = shared ? audioUp : shortcut.detector.active().processSamplesUp (scBlock);
            for (int c = 0; c < 2; ++c)
            {
                const float* want = expected.getChannelPointer ((size_t) c);
                const float* got = actual.getChannelPointer ((size_t) std::min (c, (int) actual.getNumChannels() - 1));
                for (int k = 0; k < n * factor; ++k)
                    ASSERT_EQ (want[k], got[k]) << "block " << block << " channel " << c << " sample " << k
                                                << (shared ? " (shared)" : " (own)");
            }
        }
    }
    EXPECT_GT (sharedBlocks, 20) << "the shortcut was hardly taken, so this proves little";
}

INSTANTIATE_TEST_SUITE_P (Schedules, DetectorFeedTest,
    ::testing::Values (Scenario { "Stereo2x", 2, { 1 } },
                       Scenario { "Stereo16xThen4xThenOffThen16x", 2, { 4, 2, 0, 4 } },
                       Scenario { "Mono128xThen8x", 1, { 7, 3 } }),
    [] (const auto& scenarioInfo) { return std::string (scenarioInfo.param.name); });

} // namespace
