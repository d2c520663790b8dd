#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace demo
{

/** A short groove synthesised from scratch: kick, snare, hi-hat and a bass line at
    120 BPM, stereo, peaking a little under full scale. Deterministic: the noise has a
    fixed seed. */
class DemoClip
{
public:
    static juce::AudioBuffer<float> render (double sampleRate, double seconds);
};

} // namespace demo
