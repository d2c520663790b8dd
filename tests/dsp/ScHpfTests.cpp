/*
 * Tests of sv::ScHpf, used as prepare(rate, channels), then setCutoff, then process(buffer,
 * samples). The filter must stay off up to 20.01 Hz and pass audio untouched while off. When on,
 * it must design the framework's high-pass, with the corner limited to 0.45 times the rate. It
 * must redesign only for moves larger than a hundredth of a hertz or after a new prepare. It must
 * keep its state through blocks where it is off, and must handle a buffer of one channel.
 */
#include "dsp/ScHpf.h"

#include <gtest/gtest.h>

namespace
{
// The fixed seed makes every call with the same shape return the same noise.
juce::AudioBuffer<float> noise (int channels, int n)
{
    juce::AudioBuffer<float> b (channels, n);
    juce::Random random (11);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return b;
}

// Exact comparison, so a change in any sample counts as filtered.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (a.getSample (channel, i) != b.getSample (channel, i))
            return false;
    return true;
}
} // namespace

TEST (ScHpf, SwitchesOnAboveTwentyPointZeroOneHertz)
{
    // The switch point lies between 20.01 and 20.02 Hz: 20.01 must still leave the input
    // untouched.
    const struct { float hz; bool filters; } cases[] = {
        { 20.0f, false }, { 20.01f, false }, { 20.02f, true }, { 100.0f, true }, { 500.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hz);
        sv::ScHpf hpf;
        hpf.prepare (48000.0, 2);
        hpf.setCutoff (c.hz);
        const auto input = noise (2, 256);
        auto buffer = input;
        hpf.process (buffer, 256);
        EXPECT_EQ (hpf.isEnabled(), c.filters);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ (sameSamples (buffer, input, ch), ! c.filters);
        // currentFrequency is checked only when the filter is on.
        if (c.filters)
        {
            EXPECT_EQ (hpf.currentFrequency(), c.hz);
        }
    }
}

TEST (ScHpf, DesignsTheFrameworksButterworthHighPass)
{
    // At 800 Hz the limit is 0.45 × 800 = 360 Hz, below the requested 500 Hz, so 360 Hz is the
    // corner expected.
    const struct { double rate; float hz, designedHz; } cases[] = {
        { 44100.0, 500.0f, 500.0f },  // used as is
        { 48000.0, 20.02f, 20.02f },
        { 192000.0, 137.0f, 137.0f },
        { 800.0, 500.0f, 360.0f },    // limited to 0.45 x rate at very low rates
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        sv::ScHpf hpf;
        hpf.prepare (c.rate, 2);
        hpf.setCutoff (c.hz);
        const auto reference = juce::dsp::IIR::Coefficients<float>::makeHighPass (c.rate, c.designedHz);
        ASSERT_EQ (hpf.coefficients().coefficients.size(), reference->coefficients.size());
        // The tolerance is relative to each coefficient's size, with a floor of 1, allowing only
        // rounding differences in the design.
        for (int k = 0; k < reference->coefficients.size(); ++k)
            EXPECT_NEAR (hpf.coefficients().coefficients[k], reference->coefficients[k],
                         2e-6f * std::max (1.0f, std::abs (reference->coefficients[k])))
                << "coefficient " << k;
    }
}

TEST (ScHpf, RedesignsOnlyForMovesOfAHundredthOfAHertz)
{
    sv::ScHpf hpf;
    hpf.prepare (48000.0, 2);
    hpf.setCutoff (100.0f);
    const auto before = hpf.coefficients().coefficients;

    // A move of 0.005 Hz keeps both the reported frequency and the coefficients. The 0.02 Hz move
    // below does redesign.
    hpf.setCutoff (100.005f);
    EXPECT_EQ (hpf.currentFrequency(), 100.0f);
    EXPECT_EQ (hpf.coefficients().coefficients, before);

    hpf.setCutoff (100.02f);
    EXPECT_EQ (hpf.currentFrequency(), 100.02f);
    EXPECT_NE (hpf.coefficients().coefficients, before);

    // Preparing forces a redesign at the same corner for the new rate.
    hpf.prepare (96000.0, 2);
    // The cutoff is the same as before prepare, yet the coefficients must now match the 96 kHz
    // design.
    hpf.setCutoff (100.02f);
    const auto redesigned = juce::dsp::IIR::Coefficients<float>::makeHighPass (96000.0, 100.02f);
    EXPECT_NEAR (hpf.coefficients().coefficients[0], redesigned->coefficients[0], 1e-6f);
}

TEST (ScHpf, OffKeepsItsStateForWhenItComesBack)
{
    // Filtering 256 samples in one go must equal 128, an off block, and 128 more.
    sv::ScHpf continuous, interrupted;
    for (auto* h : { &continuous, &interrupted })
    {
        h->prepare (48000.0, 2);
        h->setCutoff (200.0f);
    }
    const auto input = noise (2, 256);
    auto whole = input;
    continuous.process (whole, 256);

    juce::AudioBuffer<float> first (2, 128), second (2, 128);
    for (int c = 0; c < 2; ++c)
    {
        first.copyFrom (c, 0, input, c, 0, 128);
        second.copyFrom (c, 0, input, c, 128, 128);
    }
    // Cutoff 20 switches the filter off for a 64-sample block of other noise. When 200 Hz returns,
    // the second half must continue exactly where the continuous run is, which holds only if the
    // off block left the state alone.
    interrupted.process (first, 128);
    interrupted.setCutoff (20.0f);
    auto untouched = noise (2, 64);
    interrupted.process (untouched, 64);
    interrupted.setCutoff (200.0f);
    interrupted.process (second, 128);

    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (second.getSample (1, i), whole.getSample (1, 128 + i)) << i;
}

TEST (ScHpf, OneChannelBufferFiltersItsOnlyChannel)
{
    sv::ScHpf hpf;
    hpf.prepare (48000.0, 1);
    hpf.setCutoff (300.0f);
    auto mono = noise (1, 512);
    const auto input = mono;
    hpf.process (mono, 512);
    EXPECT_FALSE (sameSamples (mono, input, 0));
    // A 300 Hz high-pass leaves far less energy in a constant than it lets through.
    auto dc = juce::AudioBuffer<float> (1, 4800);
    juce::FloatVectorOperations::fill (dc.getWritePointer (0), 1.0f, 4800);
    hpf.process (dc, 4800);
    // After 4800 samples (0.1 s at 48 kHz) of a constant 1.0, the output must have fallen below
    // 1e-3.
    EXPECT_LT (std::abs (dc.getSample (0, 4799)), 1e-3f);
}
