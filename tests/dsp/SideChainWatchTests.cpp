/*
 * Tests a watch that reports an external side chain as missing once the input has played for a
 * second while the side chain stayed silent. Each case is a run of 10 ms blocks, each given as a
 * source choice and two peaks, fed into a freshly prepared watch by missingAfter. The watch's
 * verdict is read only after the last block.
 */
#include "dsp/SideChainWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480; // 10 ms
constexpr float playing = 0.5f, silent = 0.0f, keyed = 0.2f;

struct Block
{
    bool external;
    float inputPeak, sideChainPeak;
    int count; // how many such blocks in a row
};

// A new watch per call keeps the cases from sharing counts.
bool missingAfter (const std::vector<Block>& blocks)
{
    sv::SideChainWatch watch;
    watch.prepare (rate);
    for (const auto& b : blocks)
        for (int i = 0; i < b.count; ++i)
            watch.feed (b.external, b.inputPeak, b.sideChainPeak, block);
    return watch.isMissing();
}
} // namespace

TEST (SideChainWatch, ReportsASilentExternalSideChainAfterASecondOfPlaying)
{
    const struct
    {
        const char* name;
        std::vector<Block> blocks;
        bool missing;
    } cases[] = {
        { "a second of input, nothing on the side-chain", { { true, playing, silent, 100 } }, true },
        { "just short of a second", { { true, playing, silent, 99 } }, false },
        { "the input itself as the source", { { false, playing, silent, 200 } }, false },
        { "a keyed side-chain", { { true, playing, keyed, 200 } }, false },
        { "no input playing", { { true, silent, silent, 200 } }, false },
        { "pauses do not restart the count", { { true, playing, silent, 50 }, { true, silent, silent, 30 }, { true, playing, silent, 50 } }, true },
        { "a key restarts it", { { true, playing, silent, 60 }, { true, playing, keyed, 1 }, { true, playing, silent, 60 } }, false },
        { "the key coming back ends it", { { true, playing, silent, 120 }, { true, playing, keyed, 1 } }, false },
        { "switching to the input ends it", { { true, playing, silent, 120 }, { false, playing, silent, 1 } }, false },
        { "-91 dBFS is silence", { { true, playing, 2.8e-5f, 100 } }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (missingAfter (c.blocks), c.missing);
    }
}

// Without prepare, ten seconds of silent side chain still report nothing.
TEST (SideChainWatch, SaysNothingBeforeItIsPrepared)
{
    sv::SideChainWatch watch;
    for (int i = 0; i < 1000; ++i)
        watch.feed (true, playing, silent, block);
    EXPECT_FALSE (watch.isMissing());
}
