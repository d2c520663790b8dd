#include "HalfbandStage.h"
#include "VectorMath.h"

#include <algorithm>
#include <cstring>

namespace sv
{
namespace
{

int oddSpan (int span) noexcept { return span / 2 + 1; }

} // namespace

HalfbandStage::Polyphase::Polyphase (float transition, float stopbandDb)
{
    const auto fir = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (transition, stopbandDb);
    const float* c = fir->getRawCoefficients();
    const int length = (int) fir->getFilterOrder() + 1;
    jassert (length % 4 == 3); // centre tap at an odd index, zeros at the other odd ones
    order = length - 1;
    span = length / 2;
    for (int k = 0; k < span; k += 2)
        pairTaps.push_back (c[k]);
    centre = c[span];

    // The closed-form design scales the short filters of weak stop-bands (the later stages
    // of 16x and above) short of unity: the last 128x stage alone loses 0.6 dB. There the
    // tap pairs are scaled so both polyphase branches pass DC at exactly unity, which keeps
    // the half-band shape; the steeper designs are the framework's unchanged.
    if (stopbandDb >= weakStopbandDb)
    {
        double pairSum = 0.0;
        for (float t : pairTaps)
            pairSum += t;
        const double scale = (1.0 - centre) / (2.0 * pairSum);
        for (auto& t : pairTaps)
            t = (float) (t * scale);
    }
}

HalfbandStage::HalfbandStage (int channels, float transitionUp, float stopbandDbUp,
                              float transitionDown, float stopbandDbDown)
    : up (transitionUp, stopbandDbUp),
      down (transitionDown, stopbandDbDown),
      numChannels (channels),
      upHistory ((size_t) (channels * up.span)),
      evenHistory ((size_t) (channels * down.span)),
      oddHistory ((size_t) (channels * oddSpan (down.span)))
{
}

void HalfbandStage::prepare (int maxInputSamples)
{
    upsampled.setSize (numChannels, 2 * maxInputSamples, false, false, true);
    reset();
}

void HalfbandStage::reset() noexcept
{
    upsampled.clear();
    std::fill (upHistory.begin(), upHistory.end(), 0.0f);
    std::fill (evenHistory.begin(), evenHistory.end(), 0.0f);
    std::fill (oddHistory.begin(), oddHistory.end(), 0.0f);
}

float HalfbandStage::latencyInSamples() const noexcept
{
    return static_cast<float> (up.order + down.order) * 0.5f;
}

int HalfbandStage::scratchSize (int n) const noexcept
{
    return std::max (up.span + n, down.span + oddSpan (down.span) + 2 * n);
}

size_t HalfbandStage::memoryBytes() const noexcept
{
    return sizeof (float) * ((size_t) upsampled.getNumChannels() * (size_t) upsampled.getNumSamples()
                             + upHistory.size() + evenHistory.size() + oddHistory.size());
}

void HalfbandStage::copyUpHistory (const HalfbandStage& from, int fromChannel, int toChannel) noexcept
{
    jassert (from.up.span == up.span);
    std::copy_n (from.upHistory.data() + fromChannel * up.span, up.span, upHistory.data() + toChannel * up.span);
}

void HalfbandStage::processUp (int channel, const float* input, int n, float* scratch) noexcept
{
    // scratch = the input doubled, after the last span samples of the previous call.
    const int span = up.span;
    float* history = upHistory.data() + channel * span;
    std::memcpy (scratch, history, sizeof (float) * (size_t) span);
    for (int i = 0; i < n; ++i)
        scratch[span + i] = 2 * input[i];

    vectorKernels().halfbandUp (scratch, span, up.pairTaps.data(), (int) up.pairTaps.size(), up.centre,
                                upsampled.getWritePointer (channel), n);

    std::memcpy (history, scratch + n, sizeof (float) * (size_t) span);
}

void HalfbandStage::processDown (int channel, float* output, int n, float* scratch) noexcept
{
    // The even input phase runs through the tap pairs, the odd phase only meets the
    // centre tap, i.e. a plain delay.
    const int span = down.span, odd = oddSpan (span);
    float* evenPast = evenHistory.data() + channel * span;
    float* oddPast = oddHistory.data() + channel * odd;
    float* even = scratch;
    float* oddPhase = scratch + span + n;
    std::memcpy (even, evenPast, sizeof (float) * (size_t) span);
    std::memcpy (oddPhase, oddPast, sizeof (float) * (size_t) odd);

    const auto& vector = vectorKernels();
    vector.deinterleave (upsampled.getReadPointer (channel), even + span, oddPhase + odd, n);
    vector.halfbandDown (even, oddPhase, span, down.pairTaps.data(), (int) down.pairTaps.size(),
                         down.centre, output, n);

    std::memcpy (evenPast, even + n, sizeof (float) * (size_t) span);
    std::memcpy (oddPast, oddPhase + n, sizeof (float) * (size_t) odd);
}

} // namespace sv
