/*
 * Checks the processor's fixed shell without playing audio: its name, MIDI and tail answers, bus
 * names and default stereo width, which bus layouts it accepts, its meters before preparation, how
 * preparation sizes its block and assist recorder, and the editor's size. Each test builds its own
 * processor, so no state passes between tests.
 */
#include "PluginProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorShell, IdentityAndFixedAnswers)
{
    VcaProcessor p;
    EXPECT_EQ (p.getName(), "Kelvane");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getProgramName (0), "Default"); // hosts and validators refuse an unnamed program; the others: FactoryPresetTests
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getTotalNumInputChannels(), 2);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorShell, AcceptsOnlyMatchingMonoOrStereo)
{
    using Set = juce::AudioChannelSet;
    // Each row is main input, side-chain input and output. The expected answers accept a layout
    // only when main input and output are both mono or both stereo, with the side chain disabled,
    // mono or stereo; a disabled main input or an LCR side chain is refused.
    const struct { Set in, sideChain, out; bool accepted; } cases[] = {
        { Set::mono(), Set::disabled(), Set::mono(), true },
        { Set::stereo(), Set::disabled(), Set::stereo(), true },
        { Set::stereo(), Set::disabled(), Set::mono(), false },
        { Set::mono(), Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), Set::disabled(), false },
        { Set::createLCR(), Set::disabled(), Set::createLCR(), false },
        { Set::quadraphonic(), Set::disabled(), Set::quadraphonic(), false },
        { Set::stereo(), Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), Set::mono(), true },
        { Set::mono(), Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::createLCR(), Set::stereo(), false },
        { Set::disabled(), Set::stereo(), Set::stereo(), false },
    };
    VcaProcessor p;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // Adding two sets makes the side chain the second input bus.
        layout.inputBuses.add (c.in, c.sideChain);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " + " << c.sideChain.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorShell, MetersBeforePreparation)
{
    VcaProcessor p;
    // Before prepareToPlay the meters read 0 dB of reduction and a -60 dB floor, and the published
    // rate already reads 48 kHz.
    EXPECT_EQ (p.meterGrDb.load(), 0.0f);
    EXPECT_EQ (p.meterInDb.load(), -60.0f);
    EXPECT_EQ (p.meterOutDb.load(), -60.0f);
    EXPECT_EQ (p.publishedSampleRate.load(), 48000.0);
}

TEST (ProcessorShell, PreparationSizesEverything)
{
    VcaProcessor p;
    // A maximum block of 1 is prepared as 16 samples, while 512 below is kept as given.
    p.prepareToPlay (44100.0, 1);
    EXPECT_EQ (p.getPreparedBlockSize(), 16);
    EXPECT_EQ (p.publishedSampleRate.load(), 44100.0);
    EXPECT_EQ (p.assistRecorder.sampleRate(), 44100.0);
    EXPECT_FALSE (p.assistRecorder.isArmed());
    EXPECT_TRUE (p.assistRecorder.monoSamples().empty()) << "the assist's memory waits for a pass";

    p.prepareToPlay (44100.0, 512);
    EXPECT_EQ (p.getPreparedBlockSize(), 512);
}

TEST (ProcessorShell, CreatesItsFixedSizeEditor)
{
    VcaProcessor p;
    // createEditor hands over a new editor, which the unique_ptr deletes when the test ends.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 512);
}
