#pragma once

#include "dsp/InputScrub.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace render
{

/** Peak and RMS over all channels of everything added, in dBFS. A sample that is not a
    finite number counts as what the processor takes it for. */
class LevelStats
{
public:
    void add (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const float* x = buffer.getReadPointer (c, start);
            for (int i = 0; i < numSamples; ++i)
            {
                const float v = sv::InputScrub::isFinite (x[i]) ? x[i] : sv::InputScrub::replacementFor (x[i]);
                peak = std::max (peak, std::abs (v));
                sumOfSquares += (double) v * v;
            }
        }
        values += (double) numSamples * buffer.getNumChannels();
    }

    double peakDb() const { return 20.0 * std::log10 (std::max ((double) peak, 1e-6)); }
    double rmsDb() const { return 10.0 * std::log10 (std::max (values > 0 ? sumOfSquares / values : 0.0, 1e-12)); }

private:
    float peak = 0.0f;
    double sumOfSquares = 0.0, values = 0.0;
};

} // namespace render
