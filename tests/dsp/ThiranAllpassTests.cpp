/*
 * Checks sv::ThiranAllpass against the framework's Thiran-interpolated DelayLine using exact float
 * equality. For each delay and channel count, both are prepared the same way and fed identical
 * random blocks of varying size. After the first run through the blocks, both are reset and run
 * through them again, so the reset is compared too.
 */
#include "dsp/ThiranAllpass.h"

#include <gtest/gtest.h>
#include <random>

// The all-pass stands in for the framework's Thiran delay line: for every delay the
// oversamplers use (0.618 to 1.618 samples), one, two and three channels in blocks of
// varying size, and after a reset, its output is the delay line's to the bit.
TEST (ThiranAllpass, MatchesTheFrameworksThiranDelayLine)
{
    constexpr int maxBlock = 512;
    // Mixed lengths, down to a single sample, expose any state carried wrongly across block
    // boundaries. None exceeds maxBlock, which sizes both buffers and the reference's prepare.
    constexpr int blockSizes[] = { 512, 1, 17, 300, 64 };
    for (float delay : { 0.618f, 0.75f, 0.999f, 1.0f, 1.2f, 1.6179f })
        for (int channels : { 1, 2, 3 })
        {
            SCOPED_TRACE (testing::Message() << "delay " << delay << ", channels " << channels);
            juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Thiran> reference { 8 };
            reference.prepare ({ 48000.0, (juce::uint32) maxBlock, (juce::uint32) channels });
            reference.setDelay (delay);
            sv::ThiranAllpass ours;
            ours.prepare (channels, delay);

            // The fixed seed repeats the same samples on every run, and a and b get identical
            // copies, so any mismatch comes from the filters themselves.
            std::mt19937 random (7);
            std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
            juce::AudioBuffer<float> a (channels, maxBlock), b (channels, maxBlock);
            for (int pass = 0; pass < 2; ++pass)
            {
                for (int n : blockSizes)
                {
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < n; ++i)
                            a.setSample (c, i, sample (random));
                    for (int c = 0; c < channels; ++c)
                        b.copyFrom (c, 0, a, c, 0, n);
                    // Both blocks span only the first n samples of each channel, so each filter
                    // sees exactly the freshly written input.
                    juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
                    juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
                    juce::dsp::ProcessContextReplacing<float> context (blockA);
                    reference.process (context);
                    ours.process (blockB);
                    for (int c = 0; c < channels; ++c)
                        for (int i = 0; i < n; ++i)
                            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "pass " << pass << ", block of " << n
                                                                              << ", channel " << c << ", sample " << i;
                }
                reference.reset();
                ours.reset();
            }
        }
}
