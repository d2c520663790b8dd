#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace demo
{

/** A full mix: the groove (DemoClip), a voice (VoiceClip) on top and a wide sustained
    chord beneath, peaking at -1 dBFS. Deterministic. */
class MixClip
{
public:
    static juce::AudioBuffer<float> render (double sampleRate, double seconds);
};

} // namespace demo
