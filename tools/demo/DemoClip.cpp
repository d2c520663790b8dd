/*
 * Synthesises a 120 BPM groove into a stereo buffer. Kick, snare, hat and bass are each rendered
 * as a mono vector, then render places them on a sixteenth-note grid and mixIn pans each one into
 * both channels. The kick is rendered once and reused. Snare and hat are rendered anew at each hit
 * from one seeded Random, so hits differ from each other, yet the same rate and length always give
 * the same output. The finished mix is scaled to its peak.
 */
#include "DemoClip.h"
#include "PeakScale.h"

#include <cmath>

namespace demo
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** Adds one voice into both channels with its own pan (-1 left to 1 right). */
void mixIn (juce::AudioBuffer<float>& out, int start, const std::vector<float>& voice, float pan)
{
    // Constant-power pan, where left squared plus right squared is 1: at pan 0 both gains are
    // about 0.707, and at pan 1 the left gain is 0.
    const float left = std::sqrt (0.5f * (1.0f - pan)), right = std::sqrt (0.5f * (1.0f + pan));
    // A voice that runs past the end of the buffer is cut off there.
    for (size_t i = 0; i < voice.size() && start + (int) i < out.getNumSamples(); ++i)
    {
        out.addSample (0, start + (int) i, voice[i] * left);
        out.addSample (1, start + (int) i, voice[i] * right);
    }
}

std::vector<float> kick (double rate)
{
    std::vector<float> v ((size_t) (rate * 0.4));
    double phase = 0.0;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / rate;
        // Phase is summed sample by sample, so the falling pitch stays continuous. At 0.1 s the
        // pitch is 45 + 90·e^-3, about 49.5 Hz.
        phase += twoPi * (45.0 + 90.0 * std::exp (-t * 30.0)) / rate; // pitch drops 135 -> 45 Hz
        v[i] = (float) (std::sin (phase) * std::exp (-t * 7.0));
    }
    return v;
}

std::vector<float> snare (double rate, juce::Random& noise)
{
    std::vector<float> v ((size_t) (rate * 0.25));
    float previous = 0.0f;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / rate;
        const float white = noise.nextFloat() * 2.0f - 1.0f;
        const float bright = white - previous; // a first difference tilts the noise upwards
        previous = white;
        // A noise burst over a 185 Hz tone that fades faster than the noise.
        v[i] = (float) (0.5 * bright * std::exp (-t * 18.0) + 0.4 * std::sin (twoPi * 185.0 * t) * std::exp (-t * 25.0));
    }
    return v;
}

std::vector<float> hat (double rate, juce::Random& noise)
{
    std::vector<float> v ((size_t) (rate * 0.05));
    float previous = 0.0f;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const float white = noise.nextFloat() * 2.0f - 1.0f;
        // The 50 ms burst fades to e^-4, about 2%, by its end.
        v[i] = (white - previous) * 0.25f * (float) std::exp (-(double) i / rate * 80.0);
        previous = white;
    }
    return v;
}

/** A saw through a one-pole low-pass whose corner falls after each note's start. */
std::vector<float> bassNote (double rate, double hz, double seconds)
{
    std::vector<float> v ((size_t) (rate * seconds));
    double phase = 0.0, low = 0.0;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double t = (double) i / rate;
        phase = std::fmod (phase + hz / rate, 1.0);
        const double saw = 2.0 * phase - 1.0;
        const double corner = 150.0 + 1200.0 * std::exp (-t * 12.0);
        // One-pole smoothing with coefficient 1 − e^(−2π·corner/rate). The corner starts at 1350
        // Hz and settles towards 150 Hz.
        low += (1.0 - std::exp (-twoPi * corner / rate)) * (saw - low);
        // A 5 ms fade-in and a 10 ms fade-out keep each note's edges from clicking.
        const double envelope = std::min (1.0, t * 200.0) * std::min (1.0, (seconds - t) * 100.0);
        v[i] = (float) (0.5 * low * envelope);
    }
    return v;
}
} // namespace

juce::AudioBuffer<float> DemoClip::render (double rate, double seconds)
{
    juce::AudioBuffer<float> out (2, (int) (rate * seconds));
    // mixIn only adds into the buffer, so it must start at zero.
    out.clear();
    juce::Random noise (2024);

    // One beat is 0.5 s, so a sixteenth is 0.125 s.
    const double sixteenth = 60.0 / 120.0 / 4.0;
    // Truncated so that no step starts in a partial slot: 8 s gives 64 steps, which is four bars.
    const int steps = (int) (seconds / sixteenth);
    const auto kickVoice = kick (rate);
    // A bar of sixteenths: kick on 1, 2-and, 3; snare on 2 and 4; hats on the off-beats.
    constexpr bool kickAt[16] = { 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
    constexpr bool snareAt[16] = { 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 };
    // Bass: E1 G1 A1 D2 roots, one per beat, cycling over two bars.
    constexpr double bassHz[8] = { 41.2, 41.2, 49.0, 55.0, 41.2, 41.2, 73.4, 55.0 };

    for (int s = 0; s < steps; ++s)
    {
        // At 48 kHz, step 3 starts at sample 18000.
        const int start = (int) (s * sixteenth * rate);
        const int step = s % 16;
        if (kickAt[step])
            mixIn (out, start, kickVoice, 0.0f);
        if (snareAt[step])
            mixIn (out, start, snare (rate, noise), 0.1f);
        // Odd steps are the off-beat sixteenths.
        if (step % 2 == 1)
            mixIn (out, start, hat (rate, noise), -0.4f);
        if (step % 4 == 0)
            mixIn (out, start, bassNote (rate, bassHz[(s / 4) % 8], sixteenth * 3.5), 0.0f);
    }

    // Gain is set from the final mix, so the loudest sample sits at 0.89 whatever the voices
    // summed to.
    scaleToPeak (out, 0.89f); // about -1 dBFS
    return out;
}

} // namespace demo
