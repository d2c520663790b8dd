#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A deterministic stereo test programme: a kick every half second, a slowly swelling
    chord and noise bursts, spanning roughly -40 to -1 dBFS so the compressor works
    over its whole knee. */
class Programme
{
public:
    explicit Programme (double sampleRate, std::int64_t seed = 1);

    /** Writes the next samples into every channel of the buffer from sample 0 to n. */
    void fill (juce::AudioBuffer<float>& buffer, int n) noexcept;

private:
    double rate;
    std::int64_t position = 0;
    juce::Random noise;
};
