#include "MixClip.h"
#include "DemoClip.h"
#include "PeakScale.h"
#include "VoiceClip.h"

#include <cmath>

namespace demo
{
namespace
{
/** An A minor chord of sines, each note a little apart in phase and pitch on either
    side, so that it sounds wide. */
void addChord (juce::AudioBuffer<float>& out, double rate, float level)
{
    constexpr double chordHz[] = { 220.0, 261.6, 329.6, 440.0 };
    const double twoPi = juce::MathConstants<double>::twoPi;
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            const double t = i / rate;
            double sum = 0.0;
            for (const double hz : chordHz)
                sum += std::sin (twoPi * hz * (1.0 + 0.002 * c) * t + c);
            out.addSample (c, i, (float) (level * sum / (double) std::size (chordHz)));
        }
}
} // namespace

juce::AudioBuffer<float> MixClip::render (double rate, double seconds)
{
    auto mix = DemoClip::render (rate, seconds);
    const auto voice = VoiceClip::render (rate, seconds);
    for (int c = 0; c < 2; ++c)
        mix.addFrom (c, 0, voice, c, 0, mix.getNumSamples(), 0.7f);
    addChord (mix, rate, 0.12f);
    scaleToPeak (mix, 0.89f); // about -1 dBFS
    return mix;
}

} // namespace demo
