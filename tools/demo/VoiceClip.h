#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace demo
{

/** Speech-like sound: phrases of syllables (a glottal pulse train through vowel formants,
    some led in by a hissed consonant) with pauses between them, each phrase at its own
    level as when a speaker moves about the microphone. Stereo, both channels the same,
    peaking at -6 dBFS. Deterministic. */
class VoiceClip
{
public:
    static juce::AudioBuffer<float> render (double sampleRate, double seconds);
};

} // namespace demo
