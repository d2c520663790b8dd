/*
 * Exercises sv::AssistPass against a real VcaProcessor: the fixture prepares the processor, pushes
 * synthetic audio through processBlock in host-sized blocks, and collects the page scripts and log
 * lines that the pass's two callbacks emit. Each test calls start with an optional tempo and a
 * millisecond clock, feeds audio, then polls. The poll that finds the recording complete, or the
 * deadline reached, hands the recording to an analysis on another thread without reporting. A
 * later poll, after awaitAnalysis, delivers the result or the failure. Verdicts rest on the
 * collected strings and on the recorder's listening and armed state, and the later tests race
 * cancel, restart, destruction and a live audio thread against that hand-over.
 */
#include "PluginProcessor.h"
#include "RunningThreads.h"
#include "assist/AssistPass.h"
#include "editor/PageCalls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Sample counts in the tests derive from this rate: 10 s is 480000 samples and 4 s is 192000.
constexpr double rate = 48000.0;
// feed cuts signals into blocks of this size, so 480000 samples make 960 full blocks, and a length
// that is not a multiple ends with a shorter block.
constexpr int blockSize = 500;

using Channels = std::vector<std::vector<float>>;

/** A 1 kHz sine whose peak sits at peakDbfs, continuing from a running phase. */
std::vector<float> sine (double seconds, double peakDbfs, double& phase)
{
    // Converts peak dBFS to linear amplitude, so -18 dBFS gives 10^(-0.9), about 0.126.
    const auto amplitude = (float) std::pow (10.0, peakDbfs / 20.0);
    // The length is rounded to the nearest sample, so 10 s minus one sample gives 479999.
    std::vector<float> x ((size_t) std::lround (seconds * rate));
    for (auto& s : x)
    {
        s = amplitude * (float) std::sin (phase);
        // The phase is passed by reference so that successive calls continue one unbroken sine,
        // advancing 2π·1000/48000 radians per sample.
        phase += 2.0 * M_PI * 1000.0 / rate;
    }
    return x;
}

// Deterministic for a given seed and uniform in [-0.5, 0.5), so it never comes near the 0.999 clip
// limit.
std::vector<float> noise (int n, std::uint32_t seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> x ((size_t) n);
    for (auto& s : x)
        s = dist (random);
    return x;
}

/** A prepared processor with a pass whose page calls and log lines are collected. */
struct AssistPassTest : testing::Test
{
    VcaProcessor processor;
    std::vector<juce::String> scripts, lines;
    // The pass is declared after scripts and lines, so both vectors exist before its callbacks can
    // fire. The first callback collects page scripts and the second collects log lines.
    sv::AssistPass pass { processor,
                          [this] (const juce::String& s) { scripts.push_back (s); },
                          [this] (const juce::String& s) { lines.push_back (s); } };
    // Shared by every sine generated in one test, so signals fed one after another join without a
    // phase jump.
    double phase = 0.0;

    // The parameter is set before prepareToPlay, so the preparation already runs without live
    // oversampling.
    void SetUp() override
    {
        // The capture does not depend on oversampling; without it the blocks run quickly.
        setParameter ("osLive", 0.0f);
        processor.prepareToPlay (rate, blockSize);
    }

    // Takes the value in the parameter's own units, for example -18 for a threshold in dB, and
    // converts it to the normalized 0..1 value that setValueNotifyingHost expects.
    void setParameter (const char* id, float value)
    {
        auto* p = processor.apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    /** Feeds the channels through processBlock in host-sized blocks, as a host would. */
    void feed (const Channels& channels)
    {
        // The length comes from the first channel, so every channel must be at least that long.
        const int numChannels = (int) channels.size(), total = (int) channels[0].size();
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;
        for (int done = 0; done < total; done += blockSize)
        {
            const int n = std::min (blockSize, total - done);
            // Only the final block can be shorter: 479999 samples end with a 499-sample block.
            // avoidReallocating keeps the buffer's storage while it shrinks.
            buffer.setSize (numChannels, n, false, false, true);
            for (int c = 0; c < numChannels; ++c)
                buffer.copyFrom (c, 0, channels[(size_t) c].data() + done, n);
            processor.processBlock (buffer, midi);
        }
    }

    // Both channels receive the same samples, so mono equals the input.
    void feedSine (double seconds, double peakDbfs = -18.0)
    {
        const auto x = sine (seconds, peakDbfs, phase);
        feed ({ x, x });
    }

    /** The tick that hands the recording over, then, once the analysis is done, the
        tick that reports it. */
    std::optional<sv::AssistEngine::Result> pollToTheEnd (double nowMs, double vuRefDb = -18.0)
    {
        // This poll only hands the recording over. awaitAnalysis blocks until the analysis ends,
        // and the second poll at the same time reports it and returns its result.
        pass.poll (nowMs, vuRefDb);
        pass.awaitAnalysis();
        return pass.poll (nowMs, vuRefDb);
    }

    // Holds only when there is exactly one failure script for that reason, the aborted line
    // followed by the reason line, a recorder that has stopped listening, and no analysis in
    // flight.
    bool failedBecause (const juce::String& reason) const
    {
        return scripts == std::vector<juce::String> { sv::PageCalls::assistFailed (reason) }
            && lines == std::vector<juce::String> { sv::AssistReport::abortedLine, sv::AssistReport::reasonLine (reason) }
            && ! processor.assistRecorder.listening && ! pass.isAnalysing();
    }

    /** Failed, for whatever reason. */
    bool failed() const
    {
        // Matches any idle script without checking the reason or whether an analysis is still
        // running.
        return scripts.size() == 1 && scripts[0].startsWith ("if(window.SV&&SV.setAssist)SV.setAssist('idle',\"")
            && lines.size() == 2 && lines[0] == sv::AssistReport::abortedLine && ! processor.assistRecorder.listening;
    }

    // Checks only for a single assistResult script and a recorder that has stopped listening. It
    // does not inspect the log lines.
    bool analysed() const
    {
        return scripts.size() == 1 && ! processor.assistRecorder.listening
            && scripts[0].startsWith ("if(window.SV&&SV.assistResult)SV.assistResult({inputGain:");
    }
};
} // namespace

// Maps host tempo to listening time and deadline. With no tempo or 1 bpm the pass listens for 10
// s. From 60 to 160 bpm it listens for 12 s, and 480 bpm or faster shortens it to 4 s with an 8 s
// deadline. start is called again for every case without a cancel in between, so each row also
// checks that a restart re-arms the recorder.
TEST_F (AssistPassTest, ListeningLengthFollowsTheHostTempo)
{
    const struct
    {
        std::optional<double> bpm;
        double listenSec, deadlineSec;
    } cases[] = {
        { std::nullopt, 10, 16 }, { 1.0, 10, 16 }, { 60.0, 12, 16 }, { 120.0, 12, 16 }, { 160.0, 12, 16 },
        { 192.0, 10, 16 },        { 240.0, 8, 16 }, { 320.0, 6, 12 }, { 480.0, 4, 8 },   { 960.0, 4, 8 },
    };
    for (const auto& c : cases)
    {
        // A tempo of -1 in the trace stands for the no-tempo case.
        SCOPED_TRACE (c.bpm.value_or (-1.0));
        pass.start (c.bpm, 0.0);
        EXPECT_DOUBLE_EQ (processor.assistRecorder.listenSec, c.listenSec);
        EXPECT_DOUBLE_EQ (processor.assistRecorder.deadlineSec, c.deadlineSec);
        EXPECT_TRUE (processor.assistRecorder.listening);
        EXPECT_TRUE (processor.assistRecorder.isArmed());
    }
}

// A tempo comes back only when all three hold: the play head exists, it returns a position, and
// that position carries a bpm.
TEST (AssistPassTempo, ComesFromThePlayHeadWhenItKnowsOne)
{
    struct FakePlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> position;
        juce::Optional<PositionInfo> getPosition() const override { return position; }
    };
    FakePlayHead head;
    EXPECT_FALSE (sv::AssistPass::tempoOf (nullptr).has_value());
    EXPECT_FALSE (sv::AssistPass::tempoOf (&head).has_value());
    head.position = juce::AudioPlayHead::PositionInfo {};
    EXPECT_FALSE (sv::AssistPass::tempoOf (&head).has_value());
    head.position->setBpm (133.0);
    EXPECT_EQ (sv::AssistPass::tempoOf (&head), std::optional<double> (133.0));
}

// With no tempo the pass needs 480000 samples. The poll at 1000 ms is well before the 16 s
// deadline, so only the sample count can end listening.
TEST_F (AssistPassTest, FinishesOnTheTickAfterEnoughSamplesBeforeTheDeadline)
{
    pass.start (std::nullopt, 0.0);
    feedSine (10.0 - 1.0 / rate); // one sample short of 10 s
    pass.poll (1000.0, -18.0);
    EXPECT_TRUE (scripts.empty());
    EXPECT_TRUE (processor.assistRecorder.listening);

    // A single-sample block brings the count to exactly 480000.
    feed ({ { 0.1f }, { 0.1f } });
    EXPECT_EQ (processor.assistRecorder.recordedSamples(), 480000);
    pass.poll (1033.0, -18.0);
    EXPECT_FALSE (processor.assistRecorder.isArmed());
    EXPECT_TRUE (pass.isAnalysing());
    EXPECT_TRUE (scripts.empty()); // the tick that hands over does not wait for the analysis

    pass.awaitAnalysis();
    EXPECT_TRUE (pass.poll (1066.0, -18.0).has_value());
    EXPECT_TRUE (analysed());
    EXPECT_FALSE (pass.isAnalysing());
}

// Starting at 5000 ms puts the 16 s deadline at 21000 ms, so the poll 15999 ms after the start is
// one millisecond early and must report nothing.
TEST_F (AssistPassTest, AtTheDeadlineAnalysesOneSecondOrMoreAndFailsBelow)
{
    const struct
    {
        double seconds;
        bool analysedAtDeadline;
    } cases[] = { { 0.9, false }, { 0.999, false }, { 1.0, true }, { 3.0, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.seconds);
        scripts.clear();
        lines.clear();
        pass.start (std::nullopt, 5000.0);
        feedSine (c.seconds);
        pass.poll (5000.0 + 15999.0, -18.0);
        EXPECT_TRUE (scripts.empty());
        pollToTheEnd (5000.0 + 16000.0);
        EXPECT_EQ (analysed(), c.analysedAtDeadline);
        EXPECT_EQ (failed(), ! c.analysedAtDeadline);
    }
}

// A start at 480 bpm gives a 4 s listen. The clip test uses the absolute value of a sample on
// either channel, so -0.9995 fails just as 0.9995 does, while 0.9989 passes.
TEST_F (AssistPassTest, OneSampleAtOrAbove0999FailsThePass)
{
    const struct
    {
        float peak;
        bool fails;
    } cases[] = { { 0.9995f, true }, { 0.999f, true }, { -0.9995f, true }, { 0.9989f, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peak);
        scripts.clear();
        lines.clear();
        pass.start (480.0, 0.0);
        auto x = sine (4.0, -18.0, phase);
        // Index 123456 lies inside the 192000 samples of the left channel. The right channel is a
        // separate continuation of the sine and never clips.
        x[123456] = c.peak;
        feed ({ x, sine (4.0, -18.0, phase) });
        pollToTheEnd (4100.0);
        EXPECT_EQ (failed(), c.fails);
        EXPECT_EQ (analysed(), ! c.fails);
    }
}

// The pass fails when the mean square falls below -50 dB. A -46 dBFS peak gives -49 dB and passes,
// while -47.2 dBFS gives -50.2 dB and fails.
TEST_F (AssistPassTest, MeanSquareOfTheWholePassBelowMinus50DbFails)
{
    // A sine of peak a has a mean square of a^2 / 2: -44.9 dBFS peak is -47.9 dB.
    const struct
    {
        const char* name;
        double peakDbfs;
        int burstSamples;
        bool fails;
    } cases[] = {
        { "-49.0 dB throughout", -46.0, 0, false },
        { "-50.2 dB throughout", -47.2, 0, true },
        { "-54 dB with one sample at 0.9", -51.0, 1, true },
        { "-54 dB with a 200 ms burst at 0.9", -51.0, 9600, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        scripts.clear();
        lines.clear();
        pass.start (480.0, 0.0);
        auto x = sine (4.0, c.peakDbfs, phase);
        for (int i = 0; i < c.burstSamples; ++i)
            x[(size_t) (96000 + i)] = (i % 2 == 0 ? 0.9f : -0.9f);
        feed ({ x, x });
        pollToTheEnd (4100.0);
        EXPECT_EQ (failed(), c.fails);
    }
}

TEST_F (AssistPassTest, MonoCaptureIsTheInputAndItsSquare)
{
    // The layout change must be accepted, and the processor is prepared again so that the recorder
    // sees one channel.
    ASSERT_TRUE (processor.setBusesLayout (VcaProcessor::layoutFor (1)));
    processor.prepareToPlay (rate, blockSize);

    const auto x = noise (4321, 11);
    pass.start (std::nullopt, 0.0);
    feed ({ x });
    ASSERT_EQ (processor.assistRecorder.recordedSamples(), (int) x.size());
    for (size_t i = 0; i < x.size(); ++i)
    {
        // The comparisons are exact, so on one channel the recorder stores the input and its
        // square without any scaling.
        ASSERT_EQ (processor.assistRecorder.monoSamples()[i], x[i]) << i;
        ASSERT_EQ (processor.assistRecorder.meanSquareSamples()[i], x[i] * x[i]) << i;
    }
}

// Mono of x and -x is exactly zero, yet each mean-square sample still equals x², and the peak is
// the largest absolute sample. Energy therefore survives the cancellation.
TEST_F (AssistPassTest, OppositeStereoChannelsCancelInMonoButKeepTheirEnergy)
{
    const auto x = noise (4321, 12);
    auto inverted = x;
    for (auto& s : inverted)
        s = -s;
    pass.start (std::nullopt, 0.0);
    feed ({ x, inverted });
    ASSERT_EQ (processor.assistRecorder.recordedSamples(), (int) x.size());
    float peak = 0.0f;
    for (size_t i = 0; i < x.size(); ++i)
    {
        ASSERT_EQ (processor.assistRecorder.monoSamples()[i], 0.0f) << i;
        ASSERT_EQ (processor.assistRecorder.meanSquareSamples()[i], x[i] * x[i]) << i;
        peak = std::max (peak, std::abs (x[i]));
    }
    EXPECT_EQ (processor.assistRecorder.peak(), peak);
}

// The level check relies on the mean square rather than the mono sum, so channels that cancel in
// mono still pass and get analysed.
TEST_F (AssistPassTest, OppositeStereoChannelsPassTheLevelCheck)
{
    pass.start (480.0, 0.0);
    const auto x = sine (4.0, -18.0, phase);
    auto inverted = x;
    for (auto& s : inverted)
        s = -s;
    feed ({ x, inverted });
    pollToTheEnd (4100.0);
    EXPECT_TRUE (analysed());
}

// After cancel the recorder keeps its 96000 samples but records none of the 48000 fed afterwards.
// A poll past the deadline reports nothing, and only the next start clears the count and the peak.
TEST_F (AssistPassTest, CancelDisarmsSilentlyAndALaterRunStartsEmpty)
{
    pass.start (std::nullopt, 0.0);
    feedSine (2.0);
    pass.cancel();
    EXPECT_FALSE (processor.assistRecorder.isArmed());
    EXPECT_FALSE (processor.assistRecorder.listening);

    feedSine (1.0);
    EXPECT_EQ (processor.assistRecorder.recordedSamples(), 96000);
    pass.poll (20000.0, -18.0);
    EXPECT_TRUE (scripts.empty());
    EXPECT_TRUE (lines.empty());

    pass.start (std::nullopt, 30000.0);
    EXPECT_EQ (processor.assistRecorder.recordedSamples(), 0);
    EXPECT_EQ (processor.assistRecorder.peak(), 0.0f);
    const std::vector<float> quiet (1000, 0.25f);
    feed ({ quiet, quiet });
    EXPECT_EQ (processor.assistRecorder.recordedSamples(), 1000);
    EXPECT_EQ (processor.assistRecorder.monoSamples()[0], 0.25f);
    EXPECT_EQ (processor.assistRecorder.peak(), 0.25f);
}

// The recording's memory is the largest thing an instance could hold: it exists only
// from the start of a pass until the analysis that took it is done.
TEST_F (AssistPassTest, TheRecordingHoldsMemoryOnlyWhileAPassNeedsIt)
{
    const auto& recorder = processor.assistRecorder;
    // Full capacity in samples. start sizes both buffers to it, and they are released to zero
    // capacity on cancel, on failure and on hand-over to the analysis.
    const auto capacity = (size_t) (rate * sv::AssistRecorder::capacitySeconds);
    EXPECT_EQ (recorder.monoSamples().capacity(), 0u) << "prepared, idle";

    pass.start (std::nullopt, 0.0);
    EXPECT_EQ (recorder.monoSamples().size(), capacity);
    EXPECT_EQ (recorder.meanSquareSamples().size(), capacity);
    pass.cancel();
    EXPECT_EQ (recorder.monoSamples().capacity(), 0u) << "cancelled";

    pass.start (std::nullopt, 0.0);
    // -0.001 dBFS is a peak of about 0.99988, above the 0.999 limit. The deadline poll at 16000 ms
    // reports the failure on that same tick, without an analysis.
    feedSine (1.0, -0.001);
    pass.poll (16000.0, -18.0);
    EXPECT_TRUE (failed());
    EXPECT_EQ (recorder.meanSquareSamples().capacity(), 0u) << "failed";

    scripts.clear();
    lines.clear();
    pass.start (std::nullopt, 0.0);
    feedSine (10.0);
    // 10 s of audio completes the listen at 10000 ms. From then on the analysis owns the samples,
    // so the recorder's buffers show zero capacity.
    pass.poll (10000.0, -18.0);
    EXPECT_TRUE (pass.isAnalysing());
    EXPECT_EQ (recorder.monoSamples().capacity(), 0u) << "handed to the analysis";
    pass.awaitAnalysis();
    EXPECT_TRUE (pass.poll (10033.0, -18.0).has_value());
}

TEST_F (AssistPassTest, PrepareToPlayDuringAPassEndsItAtTheDeadlineWithTheFailure)
{
    pass.start (std::nullopt, 0.0);
    feedSine (3.0);
    // Re-preparing drops the 3 s already recorded but leaves the pass listening. The 1 s fed
    // afterwards is not recorded either, because the deadline reports no audio rather than a
    // result.
    processor.prepareToPlay (rate, blockSize);
    feedSine (1.0);
    EXPECT_TRUE (processor.assistRecorder.listening);
    pass.poll (15999.0, -18.0);
    EXPECT_TRUE (scripts.empty());
    pass.poll (16000.0, -18.0);
    EXPECT_TRUE (failedBecause (sv::AssistReport::noAudioReason)); // the new preparation dropped the recording
}

// For each combination of present threshold, ratio and depth, the script carries the result's own
// thresholdDb twice, under threshold and under comp.threshold, and the proposal is on target.
TEST_F (AssistPassTest, ThresholdSentIsTheProposalOnTheKnobsGridWhateverThePresentThreshold)
{
    const struct
    {
        float threshold, ratio, depth;
    } cases[] = { { -40.0f, 0.0f, 0.0f }, { -18.0f, 2.0f, 1.0f }, { 0.0f, 4.0f, 2.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.threshold);
        setParameter ("threshold", c.threshold);
        setParameter ("ratio", c.ratio);
        setParameter ("assistDepth", c.depth);
        scripts.clear();
        pass.start (480.0, 0.0);
        feedSine (4.0, -10.0);
        const auto result = pollToTheEnd (4100.0);
        ASSERT_TRUE (analysed() && result.has_value());
        // Formats the value to two decimals, as the script does, for example -23.5 becomes
        // "-23.50".
        const auto threshold = juce::String (result->thresholdDb, 2);
        EXPECT_TRUE (scripts[0].contains (",threshold:" + threshold + ",'comp.threshold':" + threshold + ",outputGain:"))
            << scripts[0];
        EXPECT_FALSE (result->offTarget);
    }
}

TEST_F (AssistPassTest, ReportsClampedInputWithItsExtraLineBeforeThePerHitLine)
{
    // Depth 2 is the Aggressive setting, whose target appears in the per-hit line.
    setParameter ("assistDepth", 2.0f);
    pass.start (480.0, 0.0);
    feedSine (4.0, -45.0); // 27 dB below a -18 dBFS reference, still above the silence check
    pollToTheEnd (4100.0);
    ASSERT_TRUE (analysed());
    // Reaching the -18 dB reference would need +27 dB, but the proposal is clamped to 24.00. The
    // clamped line is logged before the per-hit line.
    EXPECT_TRUE (scripts[0].startsWith ("if(window.SV&&SV.assistResult)SV.assistResult({inputGain:24.00,"));
    ASSERT_EQ (lines.size(), 2u);
    EXPECT_EQ (lines[0], sv::AssistReport::clampedLine);
    EXPECT_TRUE (lines[1].startsWith ("SOLVARIN ASSIST (Kelvane): ")) << lines[1];
    EXPECT_TRUE (lines[1].contains ("(Aggressive target 6 ")) << lines[1];
}

TEST_F (AssistPassTest, ReportsInRangeInputWithThePerHitLineOnly)
{
    // A -18 dBFS sine against a -18 reference needs no clamping, so only the per-hit line appears,
    // built here with depth 1.
    pass.start (480.0, 0.0);
    feedSine (4.0, -18.0);
    const auto result = pollToTheEnd (4100.0);
    ASSERT_TRUE (analysed() && result.has_value());
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0], sv::AssistReport::perHitLine (*result, 1));
    EXPECT_TRUE (lines[0].contains (juce::String::fromUTF8 ("(Moderate target 4 \xe2\x80\x94 on target)"))) << lines[0];
}

TEST_F (AssistPassTest, EachFailureTellsThePageAndTheLogWhy)
{
    const struct
    {
        const char* name;
        double seconds, peakDbfs;
        float clipSample;
        juce::String reason;
    } cases[] = {
        { "no blocks", 0.0, -18.0, 0.0f, sv::AssistReport::noAudioReason },
        { "digital silence", 4.0, -200.0, 0.0f, sv::AssistReport::noAudioReason },
        { "half a second", 0.5, -18.0, 0.0f, "too short: 0.5 s of audio, 1.0 s needed" },
        { "one sample at full scale", 4.0, -18.0, 1.0f, "clipped input: peak 0.00 dBFS (limit -0.01)" },
        { "a -60 dBFS sine", 4.0, -60.0, 0.0f, "too quiet: -63.0 dB average level, needs -50" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        scripts.clear();
        lines.clear();
        pass.start (480.0, 0.0);
        // Any peakDbfs of -150 or below selects an all-zero vector of the same length instead of a
        // sine. A length of 0 s yields an empty vector that is never fed.
        auto x = c.peakDbfs > -150.0 ? sine (c.seconds, c.peakDbfs, phase) : std::vector<float> ((size_t) (c.seconds * rate));
        if (c.clipSample != 0.0f)
            x[1000] = c.clipSample;
        if (! x.empty())
            feed ({ x, x });
        // 8000 ms is the deadline for 480 bpm, so short and empty recordings end on this tick too.
        pollToTheEnd (8000.0);
        EXPECT_TRUE (failedBecause (c.reason)) << (scripts.empty() ? juce::String() : scripts[0]);
    }
}

// Cancel clears isAnalysing at once without joining the thread. Up to 1000 polls, 1 ms apart, wait
// for the thread count to return to its earlier value, and no poll may yield a result, even 100 ms
// later.
TEST_F (AssistPassTest, CancelDuringTheAnalysisLeavesNoThreadAndNoResult)
{
    pass.start (std::nullopt, 0.0);
    feedSine (10.0, -10.0);
    const int threadsBefore = runningThreads();
    pass.poll (10100.0, -18.0);
    ASSERT_TRUE (pass.isAnalysing());
    pass.cancel();
    EXPECT_FALSE (pass.isAnalysing());
    EXPECT_FALSE (processor.assistRecorder.listening);

    // The cancel does not wait; the ticks after it let the stopped thread go, and however
    // long the abandoned analysis would have taken, nothing of it comes back.
    for (int tick = 0; tick < 1000 && runningThreads() != threadsBefore; ++tick)
    {
        EXPECT_FALSE (pass.poll (10100.0 + tick, -18.0).has_value());
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    EXPECT_EQ (runningThreads(), threadsBefore);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_FALSE (pass.poll (12000.0, -18.0).has_value());
    EXPECT_TRUE (scripts.empty());
    EXPECT_TRUE (lines.empty());
}

// The first pass, at -6 dBFS, is still analysing when the restart at 5000 ms discards it. The
// second pass at -30 dBFS needs +12 dB, so a result of +12 and a single script prove that the old
// result was dropped.
TEST_F (AssistPassTest, RestartRacingTheAnalysisReportsOnlyTheNewPass)
{
    pass.start (480.0, 0.0);
    feedSine (4.0, -6.0); // would propose -12 dB of input gain
    pass.poll (4100.0, -18.0);
    ASSERT_TRUE (pass.isAnalysing());

    pass.start (480.0, 5000.0);
    EXPECT_FALSE (pass.isAnalysing());
    feedSine (4.0, -30.0);
    const auto result = pollToTheEnd (9100.0);
    ASSERT_TRUE (result.has_value());
    EXPECT_NEAR (result->inputGainDb, 12.0f, 0.05f);
    ASSERT_EQ (scripts.size(), 1u);
    EXPECT_TRUE (scripts[0].contains ("inputGain:12.00,")) << scripts[0];
}

TEST_F (AssistPassTest, DestroyingThePassDuringTheAnalysisLeavesNoThread)
{
    std::vector<juce::String> ownScripts;
    auto own = std::make_unique<sv::AssistPass> (processor, [&] (const juce::String& s) { ownScripts.push_back (s); },
                                                 [] (const juce::String&) {});
    own->start (std::nullopt, 0.0);
    feedSine (10.0, -10.0);
    const int threadsBefore = runningThreads();
    own->poll (10100.0, -18.0);
    ASSERT_TRUE (own->isAnalysing());
    // Destruction does not return until the analysis thread has gone, since the thread count
    // matches immediately afterwards. No script is sent, and the recorder stops listening.
    own.reset();
    EXPECT_EQ (runningThreads(), threadsBefore);
    EXPECT_TRUE (ownScripts.empty());
    EXPECT_FALSE (processor.assistRecorder.listening);
}

// The same race for real: an audio thread feeds blocks whose level falls block by block
// while the message thread restarts pass after pass. Whatever a restart catches in
// flight, the new pass must begin with a block that started no earlier than the
// restart, and its peak must be that block's level (later blocks are quieter).
TEST_F (AssistPassTest, RestartsRacingTheAudioThreadNeverKeepTheOldPass)
{
    // Small blocks make many blocks arrive between restarts, which widens the race.
    constexpr int smallBlock = 64;
    processor.prepareToPlay (rate, smallBlock);
    // Levels fall strictly with the block index, for example 0.4995 for block 1 and 0.25 for block
    // 1000, so an older block is always louder than a newer one.
    const auto levelOfBlock = [] (int index) { return 0.5f / (1.0f + (float) index * 1e-3f); };
    std::atomic<int> blocksStarted { 0 };
    std::atomic<bool> stop { false };

    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, smallBlock);
        juce::MidiBuffer midi;
        while (! stop.load())
        {
            // fetch_add returns the old count, so the block's index equals blocksStarted after the
            // increment. A restart that reads the count therefore sees the index of the latest
            // block already started.
            const float level = levelOfBlock (blocksStarted.fetch_add (1) + 1);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, smallBlock);
            processor.processBlock (buffer, midi);
        }
    });

    for (int round = 0; round < 300; ++round)
    {
        const int before = blocksStarted.load();
        pass.start (std::nullopt, 0.0);
        // Spins until the audio thread has written the first sample of the new pass.
        while (processor.assistRecorder.recordedSamples() == 0)
            std::this_thread::yield();
        const float first = processor.assistRecorder.monoSamples()[0];
        // Allows at most the level of the block counted when the restart read the count. Every
        // block started later is quieter, so a louder first sample would mean an older block
        // leaked into the new pass.
        EXPECT_LE (first, levelOfBlock (before)) << round;
        // Because levels only fall after the first sample, any peak above it would have to come
        // from audio recorded before the restart.
        EXPECT_EQ (processor.assistRecorder.peak(), first) << round;
    }

    // The audio thread checks stop once per block, so join returns after at most one more
    // processBlock.
    stop = true;
    audio.join();
}
