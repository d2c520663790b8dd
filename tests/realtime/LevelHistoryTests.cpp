#include "AllocationCounter.h"
#include "ProcessorFixture.h"

#include <array>
#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int preparedBlock = 512;
constexpr int frameLength = 480; // 10 ms at 48 kHz
constexpr float stepPerFrame = 1.0e-4f; // frame k's input is the level (k + 1) * stepPerFrame

/** Frame k's number from its input peak. */
int frameNumber (const sv::LevelFrame& f) { return (int) std::lround (f.inPeak / stepPerFrame) - 1; }
} // namespace

// The processor plays blocks of odd sizes, some beyond its prepared maximum, while another
// thread drains the ring as the editor does, and a third copies the newest frames from
// the processor's RecentLevelFrames as the LV2 host's strip picture does. Each 10 ms of
// input has a level of its own, so every frame says which it is: they reach the editor
// in order, each once, whatever the picture reads; every copy the picture makes is the
// newest frames in order; and the audio thread allocates nothing. Fewer frames than the
// ring holds, so none may be dropped whatever the threads' timing; more than the picture's
// window holds, so its slots are overwritten while it reads.
TEST (LevelHistory, FramesFromBlocksOfOddSizesArriveInOrderEachOnce)
{
    constexpr int frames = (int) sv::LevelHistoryRing::capacity - 24;
    VcaProcessor processor;
    processor.setRateAndBufferSizeDetails (rate, preparedBlock);
    processor.prepareToPlay (rate, preparedBlock);

    auto input = test::makeConstant (2, frames * frameLength, 0.0f);
    for (int k = 0; k < frames; ++k)
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (input.getWritePointer (c, k * frameLength), (float) (k + 1) * stepPerFrame,
                                               frameLength);

    std::vector<int> received;
    std::atomic<bool> played { false };
    std::thread editor ([&] {
        // Drains until the audio has stopped and nothing is left.
        for (bool last = false; ! last; std::this_thread::yield())
        {
            last = played.load();
            processor.levelHistory.drain ([&] (const sv::LevelFrame& f) { received.push_back (frameNumber (f)); });
        }
    });
    int copies = 0, misplaced = 0;
    std::thread picture ([&] {
        std::array<sv::LevelFrame, 64> newest;
        for (bool last = false; ! last; std::this_thread::yield())
        {
            last = played.load();
            newest.fill ({});
            const auto end = (int) processor.recentLevels.count();
            const int intact = processor.recentLevels.copy ((uint32_t) end, newest.data(), (int) newest.size());
            // Frames before the first are the window's empty slots (number -1).
            for (int i = (int) newest.size() - intact; i < (int) newest.size(); ++i)
                misplaced += frameNumber (newest[(size_t) i]) != std::max (end - (int) newest.size() + i, -1);
            ++copies;
        }
    });

    const int sizes[] = { 1, 7, 333, 479, 481, 1999, 17, 512, 97 };
    juce::MidiBuffer midi;
    long allocations = 0;
    for (int start = 0, b = 0; start < input.getNumSamples(); ++b)
    {
        const int n = std::min (sizes[(size_t) b % std::size (sizes)], input.getNumSamples() - start);
        juce::AudioBuffer<float> block (input.getArrayOfWritePointers(), 2, start, n);
        const test::AllocationCounter counter;
        processor.processBlock (block, midi);
        allocations += counter.count();
        start += n;
    }
    played = true;
    editor.join();
    picture.join();

    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (processor.recentLevels.count(), (uint32_t) frames);
    EXPECT_GT (copies, 0);
    EXPECT_EQ (misplaced, 0);
    ASSERT_EQ ((int) received.size(), frames);
    for (int k = 0; k < frames; ++k)
        ASSERT_EQ (received[(size_t) k], k) << "frame " << k;
}

// A frame's output peak and gain are what left the compressor in that span: a loud sine
// well above the threshold is reduced, and the frames say by how much.
TEST (LevelHistory, FramesCarryTheOutputPeakAndTheDeepestGain)
{
    VcaProcessor processor;
    test::setParam (processor, "threshold", -30.0f);
    test::setParam (processor, "osLive", 0.0f); // no oversampling: the output peak is the block's own
    processor.setRateAndBufferSizeDetails (rate, preparedBlock);
    processor.prepareToPlay (rate, preparedBlock);
    auto audio = test::makeSine (2, 24000, rate, 440.0, 0.5f);
    test::renderBlocks (processor, audio, 300);

    std::vector<sv::LevelFrame> got;
    processor.levelHistory.drain ([&] (const sv::LevelFrame& f) { got.push_back (f); });
    ASSERT_EQ ((int) got.size(), 24000 / frameLength);
    const auto& last = got.back();
    const int lastStart = 24000 - frameLength;
    EXPECT_NEAR (last.inPeak, 0.5f, 1e-3f);
    EXPECT_EQ (last.outPeak, audio.getMagnitude (lastStart, frameLength));
    EXPECT_LT (juce::Decibels::gainToDecibels (last.gain), -10.0f);
}
