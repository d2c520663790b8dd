#pragma once

#include "SharedPrefs.h"

#include <juce_events/juce_events.h>

#include <atomic>

namespace sv
{

/** Carries the shared oversampling choice between the process record
    (OsGlobalChoice::instance()) and the per-user preferences that every process on the machine
    reads and writes, so instances with "osGlobal" on agree across processes.

    One object per process (instance()). Its timer polls the preferences every 250 ms
    on the message thread and takes any pair another process published. */
class OsGlobalLink : public juce::Timer
{
public:
    static constexpr const char* domain = "com.solvarin.suite";
    static constexpr const char* liveKey = "osGlobalLive";
    static constexpr const char* renderKey = "osGlobalRender";
    static constexpr const char* serialKey = "osGlobalSerial";
    static constexpr int pollIntervalMs = 250;

    /** The process's link on the user's preferences, created on first use (any
        thread). Also makes sure its timer runs on the current message loop, which is
        started through a queued message-thread call. */
    static OsGlobalLink& instance();

    /** A link on the given store that takes the store's pair into the record if it
        holds one. It polls only when something calls timerCallback(): instance()
        arranges that for the process's link. */
    explicit OsGlobalLink (SharedPrefs store);
    ~OsGlobalLink() override;

    /** Reads the pair and its change number from the store. True only when all three
        keys are there, each an exact 32-bit integer; the out-parameters are untouched
        otherwise. No range test: callers clamp or skip. Message thread or construction. */
    bool readShared (int& live, int& render, int& change) const;

    /** Shares a choice: clamps live to 0..4 and render to 0..7, stores them in the
        record, writes them with the next change number to the store and bumps
        generation. Message thread. */
    void publish (int live, int render);

    /** Shares the choice an instance of this process posted to OsGlobalRequest, if any,
        then takes a pair that another process published into the record. Message thread. */
    void timerCallback() override;

    /** Increased each time the link changes the record; editors compare it with the
        value they last adopted. */
    std::atomic<int> generation { 0 };

    /** The change number this process last wrote or adopted. Message thread. */
    int lastSerial = 0;

private:
    class TimerOwnerTicket;

    void adopt (int live, int render, int change);
    void keepTimerRunning();

    SharedPrefs store;
    std::atomic<bool> timerArranged { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (OsGlobalLink)
    JUCE_DECLARE_NON_COPYABLE (OsGlobalLink)
};

} // namespace sv
