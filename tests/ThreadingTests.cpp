#include "PluginProcessor.h"

#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>

// A host calls processBlock on its audio thread while other threads automate
// parameters, save and restore state and read the meters. Under the thread sanitizer
// these runs show any unsynchronised access; in a plain build they show that the
// audio stays sound throughout.
TEST (Threading, AudioKeepsRunningWhileOtherThreadsWriteStateAndParameters)
{
    VcaProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    juce::MemoryBlock initial;
    processor.getStateInformation (initial);

    std::atomic<bool> stop { false };
    std::atomic<int> badSamples { 0 };
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        double phase = 0.0;
        for (int block = 0; block < 600; ++block)
        {
            for (int i = 0; i < 256; ++i, phase += 0.0575)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, 0.5f * (float) std::sin (phase));
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)) || std::abs (buffer.getSample (c, i)) > 1000.0f)
                        ++badSamples;
        }
        stop = true;
    });

    std::thread automation ([&] {
        juce::Random random (5);
        const auto& params = processor.getParameters();
        while (! stop)
            params[random.nextInt (params.size())]->setValueNotifyingHost (random.nextFloat());
    });

    std::thread session ([&] {
        juce::MemoryBlock saved;
        while (! stop)
        {
            processor.getStateInformation (saved);
            processor.setStateInformation (saved.getData(), (int) saved.getSize());
            processor.setStateInformation (initial.getData(), (int) initial.getSize());
        }
    });

    float meterSum = 0.0f;
    while (! stop)
        meterSum += processor.meterGrDb.load() + processor.meterInDb.load() + processor.meterOutDb.load();

    audio.join();
    automation.join();
    session.join();

    EXPECT_EQ (badSamples.load(), 0);
    EXPECT_TRUE (std::isfinite (meterSum));

    // With the writers gone, a restore is exact again.
    processor.setStateInformation (initial.getData(), (int) initial.getSize());
    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (after, initial);
}
