#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <atomic>
#include <cstring>

namespace sv::OutputGuard
{

/** True for infinities, NaNs and magnitudes beyond any sane level. */
inline bool isRunaway (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return (bits & 0x7f800000u) == 0x7f800000u || std::abs (x) > 1000.0f;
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
            const float* data = buffer.getReadPointer (c);
            for (int i = 0; i < n; ++i)
            {
                if (isRunaway (data[i]))
                {
                    if (! buffer.hasBeenCleared())
                        buffer.clear();
                    trips.fetch_add (1, std::memory_order_relaxed);
                    onTrip();
                    return;
                }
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
