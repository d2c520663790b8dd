#pragma once

#include <juce_dsp/juce_dsp.h>

namespace sv
{

/** Second-order Butterworth high-pass for the two detector channels, bypassed at its
    lowest setting. The coefficient object is made once and redesigned in place, so
    moving the corner on the audio thread allocates nothing. */
class ScHpf
{
public:
    ScHpf();

    void prepare (double rate, int channels) noexcept;

    /** Clears the filter histories; the corner is designed afresh at the next setCutoff(). */
    void reset() noexcept;

    /** Call once per block before process(): switches the filter on above 20.01 Hz and
        redesigns it when the corner moved by 0.01 Hz or more. */
    void setCutoff (float frequency) noexcept;

    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    bool isEnabled() const noexcept { return enabled; }
    float currentFrequency() const noexcept { return lastFreq; }
    const juce::dsp::IIR::Coefficients<float>& coefficients() const noexcept { return *coefs; }

private:
    double sampleRate = 48000.0;
    int numChannels = 2;
    bool enabled = false;
    float lastFreq = -1.0f;
    juce::dsp::IIR::Coefficients<float>::Ptr coefs;
    juce::dsp::IIR::Filter<float> filters[2];

    void design (float frequency) noexcept;
};

} // namespace sv
