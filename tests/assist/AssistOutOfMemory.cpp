// Runs in its own process: it replaces the global allocator to refuse large blocks.
#include "PluginProcessor.h"
#include "assist/AssistEngine.h"
#include "assist/AssistPass.h"
#include "editor/PageCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace
{
constexpr std::size_t refuseNothing = std::numeric_limits<std::size_t>::max();
// Blocks of this many bytes or more are refused while a test says so.
std::atomic<std::size_t> refusedFrom { refuseNothing };
} // namespace

void* operator new (std::size_t size)
{
    if (size >= refusedFrom.load())
        throw std::bad_alloc();
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }

TEST (AssistOutOfMemory, AnalysisWithoutWorkingMemoryFailsThePassAndEndsIdle)
{
    VcaProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    std::vector<juce::String> scripts, lines;
    sv::AssistPass pass (processor,
                         [&] (const juce::String& s) { scripts.push_back (s); },
                         [&] (const juce::String& s) { lines.push_back (s); });

    pass.start (std::nullopt, 0.0);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int done = 0; done < 480000; done += 512)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.1f * (float) std::sin (0.13 * (done + i)));
        processor.processBlock (buffer, midi);
    }

    // The analysis's largest block is its gate, a byte per sample: 469 KiB for these 10 s.
    refusedFrom = 256 * 1024;
    pass.poll (10500.0, -18.0);
    pass.awaitAnalysis();
    refusedFrom = refuseNothing;
    pass.poll (10533.0, -18.0);

    EXPECT_FALSE (processor.assistRecorder.listening);
    EXPECT_EQ (scripts, std::vector<juce::String> { sv::PageCalls::assistFailed (sv::AssistReport::noMemoryReason) });
    EXPECT_EQ (lines, (std::vector<juce::String> { sv::AssistReport::abortedLine,
                                                   sv::AssistReport::reasonLine (sv::AssistReport::noMemoryReason) }));
}

// With room for the gate of a short recording but not for the re-run's signal path, the
// analysis still returns nothing rather than throwing.
TEST (AssistOutOfMemory, AnalysisWithoutRoomForItsSignalPathReturnsNothing)
{
    const std::vector<float> mono (12000, 0.5f), meanSquare (12000, 0.25f);
    const sv::AssistEngine::Capture capture { mono.data(), meanSquare.data(), (int) mono.size(), 48000.0 };
    std::optional<sv::AssistEngine::Result> result;

    refusedFrom = 16 * 1024;
    EXPECT_NO_THROW (result = sv::AssistEngine::analyse (capture, {}));
    refusedFrom = refuseNothing;
    EXPECT_FALSE (result.has_value());
    EXPECT_TRUE (sv::AssistEngine::analyse (capture, {}).has_value()); // with the memory it has a result
}
