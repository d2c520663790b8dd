#include "EditorFixture.h"
#include "RunningThreads.h"
#include "assist/AssistReport.h"
#include "editor/PageCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** An editor whose pass is driven by its own ticks, as a host's message thread would. */
struct EditorAssist : EditorFixture
{
    void SetUp() override
    {
        setRaw ("osLive", 0.0f); // the capture does not depend on oversampling; blocks run quickly
        processor.prepareToPlay (rate, blockSize);
        tickUntilPageRequested();
    }

    /** Feeds a stereo sine whose peak sits at peakDbfs, with one sample replaced by clipSample when it is not 0. */
    void feedSine (double seconds, double peakDbfs, float clipSample = 0.0f)
    {
        const auto amplitude = (float) std::pow (10.0, peakDbfs / 20.0);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const int total = (int) (seconds * rate);
        for (int done = 0; done < total; done += blockSize)
        {
            const int n = std::min (blockSize, total - done);
            buffer.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
            {
                const int k = done + i;
                const float x = k == 1000 && clipSample != 0.0f ? clipSample : amplitude * (float) std::sin (0.1309 * k);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
        }
    }

    /** Moves the pass's start back so that its deadline has passed. */
    void pastTheDeadline() { processor.assistRecorder.startMs -= 60000.0; }

    /** Ticks until a tick evaluates an ASSIST page call; that call, or nothing after many ticks. */
    juce::String tickUntilTheAssistAnswers()
    {
        for (int i = 0; i < 5000; ++i)
        {
            for (const auto& s : tick())
                if (s.script.contains ("SV.setAssist") || s.script.contains ("SV.assistResult"))
                    return s.script;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return {};
    }
};
} // namespace

TEST_F (EditorAssist, EachFailureReasonReachesThePage)
{
    const struct
    {
        const char* name;
        double seconds, peakDbfs;
        float clipSample;
        juce::String reason;
    } cases[] = {
        { "nothing arrived", 0.0, -18.0, 0.0f, sv::AssistReport::noAudioReason },
        { "half a second", 0.5, -18.0, 0.0f, "too short: 0.5 s of audio, 1.0 s needed" },
        { "clipped", 2.0, -18.0, -1.0f, "clipped input: peak 0.00 dBFS (limit -0.01)" },
        { "too quiet", 2.0, -60.0, 0.0f, "too quiet: -63.0 dB average level, needs -50" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        send ("assist.run", true);
        feedSine (c.seconds, c.peakDbfs, c.clipSample);
        pastTheDeadline();
        EXPECT_EQ (tickUntilTheAssistAnswers(), sv::PageCalls::assistFailed (c.reason));
        EXPECT_FALSE (processor.assistRecorder.listening);
    }
}

TEST_F (EditorAssist, ProposalReachesThePageOnALaterTick)
{
    send ("assist.run", true);
    feedSine (2.0, -18.0);
    pastTheDeadline();
    EXPECT_TRUE (tickUntilTheAssistAnswers().startsWith ("if(window.SV&&SV.assistResult)SV.assistResult({inputGain:"));
}

TEST_F (EditorAssist, ClosingTheEditorDuringTheAnalysisLeavesNoThread)
{
    send ("assist.run", true);
    feedSine (10.0, -10.0);
    pastTheDeadline();
    const int threadsBefore = runningThreads();
    for (const auto& s : tick()) // hands the recording to the analysis
        EXPECT_FALSE (s.script.contains ("SV.assist")) << s.script;
    EXPECT_EQ (runningThreads(), threadsBefore + 1);

    editor.reset();
    EXPECT_EQ (runningThreads(), threadsBefore);
    EXPECT_FALSE (processor.assistRecorder.listening);
    EXPECT_FALSE (processor.assistRecorder.isArmed());
}

TEST_F (EditorAssist, CancelDuringTheAnalysisLeavesNoThreadAndSendsNothingLater)
{
    send ("assist.run", true);
    feedSine (10.0, -10.0);
    pastTheDeadline();
    const int threadsBefore = runningThreads();
    tick();
    send ("assist.cancel", true);

    // The ticks after the cancel let the stopped analysis go and never report it.
    for (int i = 0; i < 1000 && (i < 20 || runningThreads() != threadsBefore); ++i)
    {
        for (const auto& s : tick())
            EXPECT_FALSE (s.script.contains ("SV.assist") || s.script.contains ("SV.setAssist")) << s.script;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_EQ (runningThreads(), threadsBefore);
}
