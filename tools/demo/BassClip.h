#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace demo
{

/** A plucked bass line in eighth notes at 100 BPM, played unevenly: each note's level is
    its own, up to 12 dB below the loudest. Stereo, both channels the same, peaking at
    -3 dBFS. Deterministic. */
class BassClip
{
public:
    static juce::AudioBuffer<float> render (double sampleRate, double seconds);
};

} // namespace demo
