/*
 * Synthesises the programme from an absolute sample counter, so successive fill calls continue one
 * another and the same seed gives the same samples.
 */
#include "Programme.h"

#include <cmath>

Programme::Programme (double sampleRate, std::int64_t seed) : rate (sampleRate), noise (seed) {}

void Programme::fill (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    for (int i = 0; i < n; ++i, ++position)
    {
        const double t = (double) position / rate;
        const double beat = std::fmod (t, 0.5);
        // Each kick starts at 140 Hz (50 + 90) and falls towards 50 Hz while decaying, restarting
        // every 0.5 s.
        const double kick = 0.8 * std::exp (-beat * 18.0) * std::sin (twoPi * (50.0 + 90.0 * std::exp (-beat * 30.0)) * beat);
        const double swell = 0.5 + 0.5 * std::sin (twoPi * 0.13 * t);
        const double chord = 0.25 * swell * (std::sin (twoPi * 220.0 * t) + 0.7 * std::sin (twoPi * 277.2 * t) + 0.5 * std::sin (twoPi * 329.6 * t));
        // Bursts fill the last 0.8 s of every 3 s; the second and later channels get the same
        // noise value at half level, inverted.
        const bool burst = std::fmod (t, 3.0) > 2.2;
        const double hiss = burst ? 0.3 * (noise.nextDouble() * 2.0 - 1.0) : 0.0;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const double pan = c == 0 ? 1.0 : 0.8;
            buffer.setSample (c, i, (float) (kick + pan * chord + (c == 0 ? hiss : -0.5 * hiss)));
        }
    }
}
