#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

/** A bass line under kick and hat hits, peaking near full scale: the programme on which
    the benchmarks compare compressors. */
inline juce::AudioBuffer<float> drumsAndBass (double sampleRate, int seconds)
{
    juce::AudioBuffer<float> buffer (2, (int) sampleRate * seconds);
    std::mt19937 noise (7);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = i / sampleRate, beat = std::fmod (t, 0.5), hat = std::fmod (t, 0.125);
        const double bass = 0.35 * std::sin (juce::MathConstants<double>::twoPi * 55.0 * t);
        const double kick = 0.6 * std::exp (-beat * 30.0) * std::sin (juce::MathConstants<double>::twoPi * 60.0 * beat);
        const float hiss = 0.15f * (float) std::exp (-hat * 80.0) * uniform (noise);
        buffer.setSample (0, i, (float) (bass + kick) + hiss);
        buffer.setSample (1, i, (float) (0.9 * bass + kick) - hiss);
    }
    return buffer;
}
