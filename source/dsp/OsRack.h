#pragma once

#include "HalfbandOversampler.h"
#include "link/OsGlobalChoice.h"
#include "link/OsGlobalRequest.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

namespace sv
{

/** One ready-made oversampler per factor from 2x to 128x, and the choice of which one
    runs. Everything is built in prepare(), so switching factors during playback costs
    a reset, never an allocation. */
class OsRack
{
public:
    static constexpr int numOversamplers = 7;
    static constexpr int maxLiveIndex = 4;
    static constexpr int maxRenderIndex = 7;

    /** Samples per channel at the oversampled rate that one block through an oversampler
        holds at most, so the buffers stay cache-sized whatever the host's block size. */
    static constexpr int maxOversampledBlock = 8192;

    /** Host samples an oversampler at the index takes per call when the host's blocks
        hold up to maxBlockSize (at least 64 at 128x). */
    static int maxHostBlock (int index, int maxBlockSize) noexcept
    {
        return std::min (maxBlockSize, maxOversampledBlock >> index);
    }

    /** Builds every oversampler, each for blocks of up to maxHostBlock (its index,
        maxBlockSize) samples; set-up thread only. */
    void prepare (double sampleRate, int maxBlockSize, int channels);

    /** Clears the active oversampler's histories, as a switch to it does; allocates nothing. */
    void reset() noexcept;

    /** Picks the active oversampler for this block; audio-thread safe. With isGlobal, a
        change of live or render (or turning it on) plays at once and is posted to
        OsGlobalRequest for the link to share; otherwise the shared record is followed.
        Never writes the record. */
    void selectIndex (int live, int render, bool isGlobal, bool nonRealtime) noexcept;

    /** Makes this rack run at another rack's index, resetting the oversampler it
        switches to. */
    void matchIndex (int otherIndex) noexcept;

    int getIndex() const noexcept { return index; }

    /** Counts the resets of oversamplers done by the selection, so a caller can tell
        whether the active one started afresh this block. */
    int getResetCount() const noexcept { return resetCount; }
    int getNumChannels() const noexcept { return numChannels; }

    /** Latency of the active oversampler in host samples, rounded half to even. */
    int latencySamples() const noexcept;

    /** The active oversampler; only valid while getIndex() is not 0. */
    HalfbandOversampler& active() noexcept { return *oversamplers[(size_t) index - 1]; }

private:
    std::array<std::unique_ptr<HalfbandOversampler>, numOversamplers> oversamplers;
    int numChannels = 2;
    int index = 0;
    int resetCount = 0;
    int lastLive = -1;
    int lastRender = -1;
    bool wasGlobal = false;
    // With "osGlobal" on: the choice this instance made last and the record's change
    // count when it made it; it plays that choice until the record changes.
    int ownLive = 0, ownRender = 0, ownChoiceSince = 0;
    bool playsOwnChoice = false;
};

} // namespace sv
