#pragma once

#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <cmath>

namespace test
{

/** Sets a parameter in its own units (dB, ms, Hz, choice index, 0/1), as a host would. */
inline void setParam (VcaProcessor& p, const char* id, float value)
{
    auto* param = p.apvts.getParameter (id);
    ASSERT_NE (param, nullptr) << id;
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Gives the processor one mono or one stereo bus in and out; false if it refuses. */
inline bool setChannels (VcaProcessor& p, int channels)
{
    return p.setBusesLayout (VcaProcessor::layoutFor (channels));
}

inline juce::AudioBuffer<float> makeSine (int channels, int numSamples, double rate, double hz, float amplitude,
                                          double phase = 0.0)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto v = (float) (amplitude * std::sin (phase + juce::MathConstants<double>::twoPi * hz * i / rate));
        for (int c = 0; c < channels; ++c)
            b.setSample (c, i, v);
    }
    return b;
}

/** Stereo seconds of a 1 kHz sine at 48 kHz whose peak sits at peakDbfs; with clipSample
    above 0, the middle sample of the first channel is set to it. */
inline juce::AudioBuffer<float> makeSineFile (double seconds, double peakDbfs, float clipSample = 0.0f)
{
    auto audio = makeSine (2, (int) (seconds * 48000.0), 48000.0, 1000.0,
                           juce::Decibels::decibelsToGain ((float) peakDbfs));
    if (clipSample > 0.0f)
        audio.setSample (0, audio.getNumSamples() / 2, clipSample);
    return audio;
}

inline juce::AudioBuffer<float> makeConstant (int channels, int numSamples, float value)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, numSamples);
    return b;
}

inline juce::AudioBuffer<float> makeImpulse (int channels, int numSamples, int position, float height)
{
    juce::AudioBuffer<float> b (channels, numSamples);
    b.clear();
    for (int c = 0; c < channels; ++c)
        b.setSample (c, position, height);
    return b;
}

/** Runs the whole buffer through the processor in place, blockSize samples per call. */
inline void renderBlocks (VcaProcessor& p, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        std::min (blockSize, buffer.getNumSamples() - start));
        p.processBlock (block, midi);
    }
}

/** A stereo processor prepared at 48 kHz with blocks of 512. */
struct ProcessorFixture : ::testing::Test
{
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;
    VcaProcessor processor;

    void SetUp() override { prepare(); }

    /** Re-prepares after parameter changes that the preparation reads (oversampling,
        gains), the way a host does before playback. */
    void prepare (double newRate = rate, int maxBlock = blockSize)
    {
        processor.setRateAndBufferSizeDetails (newRate, maxBlock);
        processor.prepareToPlay (newRate, maxBlock);
    }

    void set (const char* id, float value) { setParam (processor, id, value); }

    /** Renders offline, where "osRender" picks any index from 0 (off) to 7 (128x). */
    void oversample (int index)
    {
        processor.setNonRealtime (true);
        set ("osRender", (float) index);
        prepare();
    }

    void render (juce::AudioBuffer<float>& buffer, int block = blockSize) { renderBlocks (processor, buffer, block); }
};

} // namespace test
