/*
 * Runs whole recordings through OfflineAssist::run on a freshly prepared VcaProcessor and checks
 * that each run either yields a proposal with a single per-hit report line, or no proposal with
 * the aborted line followed by its reason. It also checks that the assist recorder has stopped
 * listening afterwards, and that only 4 s of a 9 s file is recorded. A last test checks that
 * vuRefDb reads the dB value from the vuRef choice.
 */
#include "PluginProcessor.h"
#include "ProcessorFixture.h"
#include "assist/AssistReport.h"
#include "assist/OfflineAssist.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480;
} // namespace

TEST (OfflineAssist, ProposesOrFailsWithItsReasonLikeAnEditorPass)
{
    // Each case pairs a generated recording and an optional tempo with the failure text it must
    // report; cases with an empty failure must propose.
    const struct
    {
        const char* name;
        juce::AudioBuffer<float> audio;
        std::optional<double> bpm;
        juce::String failure; // empty when it proposes
    } cases[] = {
        { "5 s at 480 BPM", test::makeSineFile (5.0, -18.0), 480.0, {} },
        { "3 s without tempo: analysed at the deadline", test::makeSineFile (3.0, -18.0), std::nullopt, {} },
        { "too short", test::makeSineFile (0.9, -18.0), std::nullopt, "too short: 0.9 s of audio, 1.0 s needed" },
        { "clipped", test::makeSineFile (5.0, -18.0, 1.0f), 480.0, "clipped input: peak 0.00 dBFS (limit -0.01)" },
        { "too quiet", test::makeSineFile (5.0, -60.0), 480.0, "too quiet: -63.0 dB average level, needs -50" },
        { "empty", juce::AudioBuffer<float> (2, 0), 480.0, sv::AssistReport::noAudioReason },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VcaProcessor processor;
        processor.prepareToPlay (rate, blockSize);
        const auto outcome = sv::OfflineAssist::run (processor, c.audio, blockSize, c.bpm);
        EXPECT_EQ (outcome.proposal.has_value(), c.failure.isEmpty());
        // The recorder must be off after every run, whether it proposed or failed.
        EXPECT_FALSE (processor.assistRecorder.listening);
        if (outcome.proposal.has_value())
        {
            // The sines are made at -18 dB, so the proposed input gain is expected within 0.05 dB
            // of 0.
            EXPECT_NEAR (outcome.proposal->inputGainDb, 0.0f, 0.05f);
            ASSERT_EQ (outcome.lines.size(), 1u);
            EXPECT_EQ (outcome.lines[0], sv::AssistReport::perHitLine (*outcome.proposal, 1));
            EXPECT_FALSE (outcome.proposal->offTarget);
        }
        else
            EXPECT_EQ (outcome.lines, (std::vector<juce::String> { sv::AssistReport::abortedLine,
                                                                   sv::AssistReport::reasonLine (c.failure) }));
    }
}

TEST (OfflineAssist, ListensOnlyToTheStartThePassNeeds)
{
    VcaProcessor processor;
    processor.prepareToPlay (rate, blockSize);
    const auto outcome = sv::OfflineAssist::run (processor, test::makeSineFile (9.0, -18.0), blockSize, 480.0);
    ASSERT_TRUE (outcome.proposal.has_value());
    // 4 * 48000 = 192000 samples, which is 4 s of the 9 s file.
    EXPECT_EQ (processor.assistRecorder.recordedSamples(), 4 * 48000);
}

TEST (OfflineAssist, VuReferenceComesFromTheChoiceName)
{
    VcaProcessor processor;
    auto* vuRef = processor.apvts.getParameter ("vuRef");
    for (const int index : { 0, 1, 2, 3, 4 })
    {
        vuRef->setValueNotifyingHost (vuRef->convertTo0to1 ((float) index));
        // Each choice step lowers the reference by 3 dB: index 0 gives -18 and index 4 gives -30.
        EXPECT_EQ (sv::OfflineAssist::vuRefDb (processor.apvts), -18.0 - 3.0 * index);
    }
}
