#pragma once

#include <juce_dsp/juce_dsp.h>
#include <vector>

namespace sv
{

/** A fixed first-order Thiran all-pass: a delay of 0.618 to 1.618 samples with a flat
    magnitude response, y[n] = x[n−1] + α (x[n] − y[n−1]) with α = (1 − d) / (1 + d).
    The same operations in the same order as the framework's Thiran delay line, so the
    output matches it bit for bit, without its ring buffer and per-sample bookkeeping. */
class ThiranAllpass
{
public:
    /** Sizes the state for the channels; set-up thread only. */
    void prepare (int numChannels, float delayInSamples);

    /** Clears the state. Audio thread; allocates nothing. */
    void reset() noexcept;

    /** Delays every channel of the block (at most the prepared count) in place. Audio
        thread; allocates nothing. */
    void process (juce::dsp::AudioBlock<float>& block) noexcept;

private:
    /** One channel's last input and output. */
    struct State
    {
        float lastIn = 0.0f, lastOut = 0.0f;
    };
    std::vector<State> states;
    float alpha = 0.0f;
};

} // namespace sv
