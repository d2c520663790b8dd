/*
 * A second-order Butterworth high-pass designed by the bilinear transform with prewarping, for two
 * channels. Both filters hold the same coefficient object, so design() rewriting it in place
 * retunes both at once. setCutoff() decides whether the filter runs and when to redesign it.
 * process() leaves the buffer untouched until a design exists.
 */
#include "ScHpf.h"

namespace sv
{

ScHpf::ScHpf()
    : coefs (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
    for (auto& f : filters)
        f.coefficients = coefs;
}

void ScHpf::prepare (double rate, int) noexcept
{
    sampleRate = rate;
    // The channels argument is ignored: there are always two filters.
    numChannels = 2;
    reset();
}

void ScHpf::reset() noexcept
{
    for (auto& f : filters)
        f.reset();
    // Makes the next setCutoff() redesign, and until then process() passes audio through.
    lastFreq = -1.0f;
}

void ScHpf::setCutoff (float frequency) noexcept
{
    enabled = frequency > 20.01f;
    if (enabled && std::abs (frequency - lastFreq) >= 0.01f)
    {
        lastFreq = frequency;
        // lastFreq keeps the unclamped request. At 48 kHz, 30 kHz designs 21600 Hz.
        design (juce::jmax (juce::jmin (frequency, (float) (sampleRate * 0.45)), 10.0f));
    }
}

void ScHpf::design (float f) noexcept
{
    const float rate = (float) sampleRate;
    const float sqrt2 = std::sqrt (2.0f);
    // Prewarped, so the -3 dB corner lands on f after the bilinear transform.
    const float k = std::tan (juce::MathConstants<float>::pi * f / rate);
    const float c = 1.0f / (1.0f + sqrt2 * k + k * k);

    // Stored as b0, b1, b2, a1, a2 with a0 normalised to 1.
    auto* raw = coefs->getRawCoefficients();
    raw[0] = c;
    raw[1] = -2.0f * c;
    raw[2] = c;
    raw[3] = 2.0f * c * (k * k - 1.0f);
    raw[4] = c * (1.0f - sqrt2 * k + k * k);
}

void ScHpf::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (! enabled || lastFreq < 0.0f)
        return;

    // Only the first two channels are filtered.
    const int channels = juce::jmin (buffer.getNumChannels(), numChannels);
    for (int c = 0; c < channels; ++c)
    {
        auto& filter = filters[c];
        auto* data = buffer.getWritePointer (c); // also marks the buffer as not silent
        for (int i = 0; i < numSamples; ++i)
            data[i] = filter.processSample (data[i]);
    }
}

} // namespace sv
