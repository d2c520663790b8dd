#include "AllocationCounter.h"
#include "ProcessorFixture.h"

#include <memory>

TEST (AllocationCounter, SeesAllocationsOnThisThread)
{
    const test::AllocationCounter counter;
    auto owned = std::make_unique<int> (3);
    void* volatile raw = std::malloc (16); // volatile: keeps the pair from being optimised away
    std::free (raw);
    EXPECT_EQ (counter.count(), 2);
}

namespace
{
struct Mode
{
    const char* name;
    int channels;
    bool offline;
    int sideChainChannels = 0; // keyed from the side chain, unlinked, listening every other block
};

void PrintTo (const Mode& mode, std::ostream* out) { *out << mode.name; }

class SteadyState : public ::testing::TestWithParam<Mode>
{
};

/** Switches to each index in turn while playing, then counts the allocations of the
    following blocks, with the side-chain corner moving every block and the assist
    recording, and of a block that trips the output guard (a runaway level on the dry
    share of the mix). Keyed, the side chain drives the detector, the channels are
    partly linked and listening goes on and off. */
void expectNoAllocationAtAnyIndex (const Mode& mode)
{
    constexpr int blockSize = 512;
    VcaProcessor processor;
    ASSERT_TRUE (processor.setBusesLayout (VcaProcessor::layoutFor (mode.channels, mode.sideChainChannels)));
    const bool keyed = mode.sideChainChannels > 0;
    if (keyed)
    {
        test::setParam (processor, "scSource", 1.0f);
        test::setParam (processor, "stereoLink", 30.0f);
    }
    processor.setNonRealtime (mode.offline);
    test::setParam (processor, "threshold", -30.0f);
    test::setParam (processor, "mixWetDry", 0.5f);
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    processor.assistRecorder.begin();

    const auto music = test::makeSine (mode.channels + mode.sideChainChannels, blockSize, 48000.0, 220.0, 0.8f);
    auto block = music;
    juce::MidiBuffer midi;
    const int lastIndex = mode.offline ? 7 : 4;
    float corner = 40.0f;

    for (int index = 0; index <= lastIndex; ++index)
    {
        SCOPED_TRACE (index);
        test::setParam (processor, mode.offline ? "osRender" : "osLive", (float) index);
        long allocations = 0;
        for (int b = 0; b < 8; ++b)
        {
            test::setParam (processor, "scHpFreq", corner += 3.0f);
            if (keyed)
                test::setParam (processor, "scListen", (float) (b % 2));
            block.makeCopyOf (music, true);
            const test::AllocationCounter counter;
            processor.processBlock (block, midi);
            allocations += counter.count();
        }
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (processor.guardTrips.load(), index);

        if (keyed)
            test::setParam (processor, "scListen", 0.0f); // the guard sees the compressor's output
        auto runaway = test::makeConstant (mode.channels + mode.sideChainChannels, blockSize, 1.0e6f);
        const test::AllocationCounter counter;
        processor.processBlock (runaway, midi);
        EXPECT_EQ (counter.count(), 0) << "guard trip";
        EXPECT_EQ (processor.guardTrips.load(), index + 1);
    }
}
} // namespace

TEST_P (SteadyState, ProcessBlockAllocatesNothingAtAnyIndex)
{
    expectNoAllocationAtAnyIndex (GetParam());
}

INSTANTIATE_TEST_SUITE_P (LiveAndOffline, SteadyState,
                          ::testing::Values (Mode { "stereoLive", 2, false }, Mode { "stereoOffline", 2, true },
                                             Mode { "monoLive", 1, false }, Mode { "monoOffline", 1, true },
                                             Mode { "stereoKeyedLive", 2, false, 2 }, Mode { "monoKeyedOffline", 1, true, 2 }),
                          [] (const auto& mode) { return std::string (mode.param.name); });
