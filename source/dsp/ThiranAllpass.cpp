/*
 * Runs a fixed first-order all-pass over each channel of a block in place, keeping each channel's
 * last input and output across calls. prepare sizes the per-channel states and derives alpha from
 * the delay, and must run before reset or process.
 */
#include "ThiranAllpass.h"

#include <algorithm>

namespace sv
{
namespace
{
inline float allpassStep (float x, float& lastIn, float& lastOut, float alpha) noexcept
{
    const float y = lastIn + alpha * (x - lastOut);
    lastIn = x;
    lastOut = y;
    return y;
}
} // namespace

void ThiranAllpass::prepare (int numChannels, float delayInSamples)
{
    states.assign ((size_t) numChannels, {});
    // With d = 1, alpha is 0, so each output is just the previous input: a whole-sample delay.
    alpha = (1.0f - delayInSamples) / (1.0f + delayInSamples);
}

void ThiranAllpass::reset() noexcept
{
    std::fill (states.begin(), states.end(), State {});
}

void ThiranAllpass::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    const int numChannels = (int) block.getNumChannels(), n = (int) block.getNumSamples();
    // Each sample waits for the one before; two channels in one loop overlap their chains.
    int c = 0;
    for (; c + 2 <= numChannels; c += 2)
    {
        float* left = block.getChannelPointer ((size_t) c);
        float* right = block.getChannelPointer ((size_t) c + 1);
        // Local copies keep the state out of memory inside the loop; the writes after the loop
        // carry it into the next block.
        State l = states[(size_t) c], r = states[(size_t) c + 1];
        for (int i = 0; i < n; ++i)
        {
            left[i] = allpassStep (left[i], l.lastIn, l.lastOut, alpha);
            right[i] = allpassStep (right[i], r.lastIn, r.lastOut, alpha);
        }
        states[(size_t) c] = l;
        states[(size_t) c + 1] = r;
    }
    // An odd last channel runs alone.
    for (; c < numChannels; ++c)
    {
        float* x = block.getChannelPointer ((size_t) c);
        State s = states[(size_t) c];
        for (int i = 0; i < n; ++i)
            x[i] = allpassStep (x[i], s.lastIn, s.lastOut, alpha);
        states[(size_t) c] = s;
    }
}

} // namespace sv
