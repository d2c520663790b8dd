#include "VoiceClip.h"
#include "PeakScale.h"

#include <cmath>

namespace demo
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** The first three formants of a vowel, in Hz. */
struct Vowel
{
    double f1, f2, f3;
};
constexpr Vowel vowels[] = { { 730, 1090, 2440 }, { 530, 1840, 2480 }, { 270, 2290, 3010 },
                             { 570, 840, 2410 },  { 300, 870, 2240 } };

/** A two-pole resonance at hz with a bandwidth of about bandwidthHz. */
class Resonator
{
public:
    Resonator (double hz, double bandwidthHz, double rate)
    {
        const double r = std::exp (-juce::MathConstants<double>::pi * bandwidthHz / rate);
        a1 = 2.0 * r * std::cos (twoPi * hz / rate);
        a2 = -r * r;
        gain = 1.0 - r;
    }
    double process (double x)
    {
        const double y = gain * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    double a1 = 0.0, a2 = 0.0, gain = 0.0, y1 = 0.0, y2 = 0.0;
};

/** A rise, a hold and a fall over `length` samples, each edge a quarter sine. */
double syllableEnvelope (int i, int length, double rate)
{
    const double rise = 0.015 * rate, fall = 0.04 * rate;
    const double halfPi = juce::MathConstants<double>::halfPi;
    if (i < rise)
        return std::sin (halfPi * i / rise);
    if (i > length - fall)
        return std::sin (halfPi * (length - i) / fall);
    return 1.0;
}

/** One syllable at out[start...]: an optional hissed consonant, then a vowel voiced at f0. */
int addSyllable (std::vector<float>& out, int start, double rate, double f0, double level, juce::Random& random)
{
    int at = start;
    if (random.nextFloat() < 0.4f)
    {
        const int hiss = (int) (rate * (0.04 + 0.04 * random.nextDouble()));
        float previous = 0.0f;
        for (int i = 0; i < hiss && at < (int) out.size(); ++i, ++at)
        {
            const float white = random.nextFloat() * 2.0f - 1.0f;
            out[(size_t) at] += (float) (0.08 * level * (white - previous) * syllableEnvelope (i, hiss, rate));
            previous = white;
        }
    }

    const auto& vowel = vowels[random.nextInt ((int) std::size (vowels))];
    Resonator formants[] = { { vowel.f1, 90.0, rate }, { vowel.f2, 110.0, rate }, { vowel.f3, 150.0, rate } };
    constexpr double formantLevels[] = { 1.0, 0.5, 0.25 };
    const int length = (int) (rate * (0.12 + 0.16 * random.nextDouble()));
    double phase = 0.0, previousPulse = 0.0;
    for (int i = 0; i < length && at < (int) out.size(); ++i, ++at)
    {
        // The pitch sags a little across the syllable, as spoken vowels do.
        phase = std::fmod (phase + f0 * (1.0 - 0.08 * i / length) / rate, 1.0);
        const double pulse = phase < 0.4 ? std::sin (juce::MathConstants<double>::pi * phase / 0.4) : 0.0;
        const double excitation = pulse - previousPulse; // the glottal flow's slope excites the tract
        previousPulse = pulse;
        double voiced = 0.0;
        for (size_t f = 0; f < std::size (formants); ++f)
            voiced += formantLevels[f] * formants[f].process (excitation);
        out[(size_t) at] += (float) (level * voiced * syllableEnvelope (i, length, rate));
    }
    return at;
}
} // namespace

juce::AudioBuffer<float> VoiceClip::render (double rate, double seconds)
{
    std::vector<float> voice ((size_t) (rate * seconds), 0.0f);
    juce::Random random (3303);
    int at = (int) (0.1 * rate);
    while (at < (int) voice.size())
    {
        // A phrase: its own level (up to 12 dB down), a falling pitch, a pause after it.
        const double phraseLevel = juce::Decibels::decibelsToGain (-12.0 * random.nextDouble());
        const double phraseEnd = at + rate * (1.2 + 1.6 * random.nextDouble());
        const double baseHz = 110.0 + 40.0 * random.nextDouble();
        const int phraseStart = at;
        while (at < phraseEnd && at < (int) voice.size())
        {
            const double progress = (at - phraseStart) / (phraseEnd - phraseStart);
            const double syllableLevel = phraseLevel * juce::Decibels::decibelsToGain (-6.0 * random.nextDouble());
            at = addSyllable (voice, at, rate, baseHz * (1.1 - 0.25 * progress), syllableLevel, random);
            at += (int) (rate * 0.03 * random.nextDouble()); // the gap between syllables
        }
        at += (int) (rate * (0.25 + 0.35 * random.nextDouble()));
    }

    return stereoAtPeak (voice, 0.5f); // -6 dBFS
}

} // namespace demo
