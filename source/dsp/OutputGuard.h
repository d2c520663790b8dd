#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>

namespace sv::OutputGuard
{

/** True for infinities, NaNs and magnitudes beyond any sane level. */
inline bool isRunaway (float x) noexcept
{
    return ! (std::abs (x) <= 1000.0f); // NaN fails every comparison, infinity this one
}

/** Whether any of n samples runs away; one pass without early exit, so it vectorises. */
inline bool anyRunaway (const float* data, int n) noexcept
{
    int found = 0;
    for (int i = 0; i < n; ++i)
        found |= isRunaway (data[i]) ? 1 : 0;
    return found != 0;
}

/** Checks the block when the scope ends. A bad block is silenced, counted and the
    trip action (a re-prepare in the processor) runs once. Never throws. */
template <typename OnTrip>
class Scope
{
public:
    Scope (std::atomic<int>& tripCounter, juce::AudioBuffer<float>& block, OnTrip action)
        : trips (tripCounter), buffer (block), onTrip (std::move (action)) {}

    ~Scope() noexcept
    {
        const int n = buffer.getNumSamples();
        for (int c = 0; c < buffer.getNumChannels() && n > 0; ++c)
        {
            if (anyRunaway (buffer.getReadPointer (c), n))
            {
                if (! buffer.hasBeenCleared())
                    buffer.clear();
                trips.fetch_add (1, std::memory_order_relaxed);
                onTrip();
                return;
            }
        }
    }

    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;

private:
    std::atomic<int>& trips;
    juce::AudioBuffer<float>& buffer;
    OnTrip onTrip;
};

} // namespace sv::OutputGuard
