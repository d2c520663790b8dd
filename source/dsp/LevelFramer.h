#pragma once

#include "LevelHistoryRing.h"
#include "RecentLevelFrames.h"

#include <vector>

namespace sv
{
/** Cuts the processed audio into the level history's 10 ms frames, whatever the block
    sizes: a frame may span blocks and a block many frames. For each block of up to
    maxBlock() samples: takeInput() before the signal path runs, the path writes its
    gains into gains(), then takeOutput() pushes every frame the block completes.
    prepare() allocates; everything else is for the audio thread and never allocates. */
class LevelFramer
{
public:
    static constexpr double frameSeconds = 0.01;

    /** Prepared for 48 kHz and blocks of 512, so that blocks played before any
        preparation are measured too. */
    LevelFramer();

    void prepare (double sampleRate, int maximumBlock);

    /** Drops the frame in progress. */
    void reset() noexcept;

    int maxBlock() const noexcept { return (int) inMagnitude.size(); }

    /** The samples of one frame at the prepared rate. */
    int frameLength() const noexcept { return length; }

    /** The block's input, n <= maxBlock() samples of each channel, as the compressor
        hears it after the given linear input gain. */
    void takeInput (const float* const* in, int channels, int n, float inputGain) noexcept;

    /** Where the signal path puts the kernel's gain for each sample of the block. */
    float* gains() noexcept { return gainOf.data(); }

    /** The block's output (the same n samples): ends the frames it completes, each into
        ring (the editor's) and into recent (the LV2 host's picture). */
    void takeOutput (const float* const* out, int channels, int n, LevelHistoryRing& ring, RecentLevelFrames& recent) noexcept;

private:
    std::vector<float> inMagnitude, outMagnitude, gainOf; // per sample, for the block in progress
    float inScale = 1.0f; // the input gain's size, by which the input's magnitudes are scaled
    int length = 480;
    int filled = 0; // samples in the frame in progress
    LevelFrame current;
};
} // namespace sv
