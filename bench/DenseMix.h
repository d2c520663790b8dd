#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

/** Pink noise under a slow tremolo, its loudest passages at -6 dBFS RMS: a dense mix bus
    that keeps the detector busy on every sample and the compressor in deep reduction.
    The two channels are related but not the same, as a stereo mix is. */
inline juce::AudioBuffer<float> denseMix (double sampleRate, int seconds)
{
    constexpr double tremoloHz = 0.25, tremoloDepth = 0.5; // the level swings between -6 and -12 dBFS
    constexpr double loudestRms = 0.5;                      // -6 dBFS
    juce::AudioBuffer<float> buffer (2, (int) sampleRate * seconds);
    std::mt19937 noise (11);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    for (int c = 0; c < 2; ++c)
    {
        // Paul Kellet's economy pink filter: -3 dB per octave within 0.5 dB over the audio band.
        float* x = buffer.getWritePointer (c);
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
        double sumOfSquares = 0.0;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float white = uniform (noise);
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            x[i] = b0 + b1 + b2 + white * 0.1848f;
            sumOfSquares += (double) x[i] * x[i];
        }
        const double gain = loudestRms / std::sqrt (sumOfSquares / buffer.getNumSamples());
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double swell = 1.0 - tremoloDepth * 0.5 * (1.0 - std::cos (juce::MathConstants<double>::twoPi * tremoloHz * i / sampleRate));
            x[i] = (float) (x[i] * gain * swell);
        }
    }
    return buffer;
}
