#include "OsGlobalLink.h"

#include "OsGlobalRequest.h"
#include "dsp/OsRack.h"

#include <string>

namespace sv
{
namespace
{
/** The change number after s; wraps at the end of the 32-bit range, since numbers are
    only ever compared for equality. */
int followingSerial (int s) noexcept
{
    return (int) (juce::uint32) ((juce::uint32) s + 1u);
}
} // namespace

/** Sits in the framework's shut-down list while the link's timer belongs to the
    current message loop. A host that closes its last instance shuts the framework
    down while keeping the plug-in loaded; the ticket then detaches the timer from the
    dying timer thread and lets the next instance() start it on the new loop. */
class OsGlobalLink::TimerOwnerTicket : public juce::DeletedAtShutdown
{
public:
    explicit TimerOwnerTicket (OsGlobalLink& owner) : link (&owner) {}

    ~TimerOwnerTicket() override
    {
        if (auto* owner = link.get())
        {
            owner->stopTimer();
            owner->timerArranged = false;
        }
    }

private:
    juce::WeakReference<OsGlobalLink> link;
};

OsGlobalLink& OsGlobalLink::instance()
{
    static OsGlobalLink link { SharedPrefs (SharedPrefs::fileForDomain (domain)) };
    link.keepTimerRunning();
    return link;
}

OsGlobalLink::OsGlobalLink (SharedPrefs preferences) : store (std::move (preferences))
{
    int live = 0, render = 0, change = 0;
    if (readShared (live, render, change))
        adopt (live, render, change);
}

OsGlobalLink::~OsGlobalLink()
{
    stopTimer();
}

void OsGlobalLink::keepTimerRunning()
{
    if (timerArranged.exchange (true))
        return;

    // The timer must be started on the message thread, which may not be this one
    // (hosts construct processors on other threads) and may not run its loop yet.
    juce::WeakReference<OsGlobalLink> self (this);
    const bool queued = juce::MessageManager::callAsync ([self] {
        if (auto* link = self.get())
            link->startTimer (pollIntervalMs);
    });
    if (queued)
        new TimerOwnerTicket (*this); // owned by the framework's shut-down list
    else
        timerArranged = false;
}

bool OsGlobalLink::readShared (int& live, int& render, int& change) const
{
    const auto entries = store.read();
    const auto storedChange = SharedPrefs::intEntry (entries, serialKey);
    const auto storedLive = SharedPrefs::intEntry (entries, liveKey);
    const auto storedRender = SharedPrefs::intEntry (entries, renderKey);
    if (! (storedChange && storedLive && storedRender))
        return false;

    change = *storedChange;
    live = *storedLive;
    render = *storedRender;
    return true;
}

void OsGlobalLink::publish (int live, int render)
{
    live = juce::jlimit (0, OsRack::maxLiveIndex, live);
    render = juce::jlimit (0, OsRack::maxRenderIndex, render);
    auto& record = OsGlobalChoice::instance();
    record.live = live;
    record.render = render;
    ++record.changeCount;

    // The number follows the one in the store, read under the store's lock, so two
    // processes never write the same number for different pairs: each later pair
    // has a number the others have not seen and every process adopts it.
    int serial = followingSerial (lastSerial);
    const bool written = store.update ([&] (SharedPrefs::Entries& entries) {
        if (const auto stored = SharedPrefs::intEntry (entries, serialKey))
            serial = followingSerial (*stored);
        entries[liveKey] = std::to_string (live);
        entries[renderKey] = std::to_string (render);
        entries[serialKey] = std::to_string (serial);
    });
    // An unwritten pair keeps the old number, so the next pair any process writes
    // is still taken.
    if (written)
        lastSerial = serial;
    ++generation;
}

void OsGlobalLink::timerCallback()
{
    // First what an instance of this process chose, then what other processes shared.
    if (const auto wish = OsGlobalRequest::instance().take())
        publish (wish->first, wish->second);
    int live = 0, render = 0, change = 0;
    if (readShared (live, render, change) && change != lastSerial)
        adopt (live, render, change);
}

void OsGlobalLink::adopt (int live, int render, int change)
{
    // Taken as stored: the audio path clamps, adoption skips indices a parameter lacks.
    lastSerial = change;
    auto& record = OsGlobalChoice::instance();
    record.live = live;
    record.render = render;
    ++record.changeCount;
    ++generation;
}

} // namespace sv
