/*
 * Builds one oversampler per index and chooses, each block, which one runs. oversamplers[k] serves
 * index k + 1, and index 0 means no oversampling, so no oversampler is touched then. prepare()
 * allocates them all up front. selectIndex() turns the live and render choices into one index,
 * through the shared record when "global" is on, then hands it to matchIndex(). matchIndex()
 * resets an oversampler only when switching to it, and every reset bumps resetCount.
 */
#include "OsRack.h"

#include <cmath>

namespace sv
{

void OsRack::prepare (double, int maxBlockSize, int channels)
{
    numChannels = channels;
    for (size_t k = 0; k < oversamplers.size(); ++k)
    {
        auto os = std::make_unique<HalfbandOversampler> (channels, (int) k + 1);
        os->initProcessing (maxHostBlock ((int) k + 1, maxBlockSize));
        oversamplers[k] = std::move (os);
    }
    index = 0;
    // Counted so the caller sees that processing starts afresh, even though no oversampler ran
    // yet.
    ++resetCount;
}

void OsRack::reset() noexcept
{
    // Index 0 has no oversampler; active() would read oversamplers[-1].
    if (index != 0)
        active().reset();
    ++resetCount;
}

void OsRack::selectIndex (int live, int render, bool isGlobal, bool nonRealtime) noexcept
{
    const auto& shared = OsGlobalChoice::instance();
    if (isGlobal)
    {
        // A choice of this instance's own is the latest: it plays at once and asks the
        // message thread to share it, until the shared record changes after that.
        if (live != lastLive || ! wasGlobal || render != lastRender)
        {
            ownLive = juce::jlimit (0, maxLiveIndex, live);
            ownRender = juce::jlimit (0, maxRenderIndex, render);
            ownChoiceSince = shared.changeCount.load (std::memory_order_acquire);
            playsOwnChoice = true;
            OsGlobalRequest::instance().post (ownLive, ownRender);
        }
        // The record changed after this instance's own choice, so from now on the shared record
        // wins.
        if (playsOwnChoice && shared.changeCount.load (std::memory_order_acquire) != ownChoiceSince)
            playsOwnChoice = false;
        lastLive = live;
        lastRender = render;
        live = playsOwnChoice ? ownLive : shared.live.load();
        render = playsOwnChoice ? ownRender : shared.render.load();
    }
    else
    {
        lastLive = live;
        lastRender = render;
    }
    wasGlobal = isGlobal;

    live = juce::jlimit (0, maxLiveIndex, live);
    render = juce::jlimit (0, maxRenderIndex, render);
    // An offline render may go up to index 7, live playback only to 4.
    matchIndex (nonRealtime ? render : live);
}

void OsRack::matchIndex (int chosen) noexcept
{
    // Before prepare() every pointer is null.
    if (oversamplers[0] == nullptr) // not prepared yet: stay off
        return;
    // Staying put keeps the histories, and going to 0 needs no reset.
    if (chosen != 0 && chosen != index)
    {
        oversamplers[(size_t) chosen - 1]->reset();
        ++resetCount;
    }
    index = chosen;
}

int OsRack::latencySamples() const noexcept
{
    if (index == 0)
        return 0;
    return (int) std::nearbyint (oversamplers[(size_t) index - 1]->getLatencyInSamples());
}

} // namespace sv
