#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace demo
{

/** Scales the whole buffer so that its largest sample is `peak` (silence stays silent). */
inline void scaleToPeak (juce::AudioBuffer<float>& buffer, float peak)
{
    const float largest = buffer.getMagnitude (0, buffer.getNumSamples());
    if (largest > 0.0f)
        buffer.applyGain (peak / largest);
}

/** A mono signal as both channels of a stereo buffer, scaled so that its peak is `peak`. */
inline juce::AudioBuffer<float> stereoAtPeak (const std::vector<float>& mono, float peak)
{
    juce::AudioBuffer<float> out (2, (int) mono.size());
    for (int c = 0; c < 2; ++c)
        out.copyFrom (c, 0, mono.data(), (int) mono.size());
    scaleToPeak (out, peak);
    return out;
}

} // namespace demo
