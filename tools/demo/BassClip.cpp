#include "BassClip.h"
#include "PeakScale.h"

#include <cmath>

namespace demo
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** A plucked note: the fundamental with two overtones that fade faster than it does. */
void addNote (std::vector<float>& out, int start, int length, double hz, double level, double rate)
{
    double phase = 0.0;
    for (int i = 0; i < length && start + i < (int) out.size(); ++i)
    {
        const double t = i / rate;
        phase = std::fmod (phase + hz / rate, 1.0);
        const double brightness = std::exp (-t * 9.0);
        const double tone = std::sin (twoPi * phase) + 0.5 * brightness * std::sin (2.0 * twoPi * phase)
                            + 0.3 * brightness * std::sin (3.0 * twoPi * phase);
        const double envelope = std::min (1.0, t / 0.003) * std::exp (-t * 3.0) * std::min (1.0, (length - i) / (0.01 * rate));
        out[(size_t) (start + i)] += (float) (level * tone * envelope);
    }
}
} // namespace

juce::AudioBuffer<float> BassClip::render (double rate, double seconds)
{
    std::vector<float> bass ((size_t) (rate * seconds), 0.0f);
    juce::Random random (3304);
    const double eighth = 60.0 / 100.0 / 2.0;
    // Two bars of E1, A1, D2 and G1 roots with a passing note, over and over.
    constexpr double riffHz[16] = { 41.2, 41.2, 49.0, 41.2, 55.0, 55.0, 61.7, 55.0,
                                    73.4, 73.4, 65.4, 73.4, 49.0, 49.0, 55.0, 61.7 };
    const int notes = (int) (seconds / eighth);
    for (int n = 0; n < notes; ++n)
        addNote (bass, (int) (n * eighth * rate), (int) (0.9 * eighth * rate), riffHz[n % 16],
                 juce::Decibels::decibelsToGain (-12.0 * random.nextDouble()), rate);

    return stereoAtPeak (bass, 0.71f); // -3 dBFS
}

} // namespace demo
