// Runs in its own process: it replaces the global allocator to refuse large blocks.
#include "PluginProcessor.h"
#include "assist/AssistPass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> refuseLargeBlocks { false };
constexpr std::size_t largeBlock = 1 << 20;
} // namespace

void* operator new (std::size_t size)
{
    if (refuseLargeBlocks.load() && size >= largeBlock)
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

    refuseLargeBlocks = true;
    pass.poll (10500.0, -18.0);
    pass.awaitAnalysis();
    refuseLargeBlocks = false;
    pass.poll (10533.0, -18.0);

    EXPECT_FALSE (processor.assistRecorder.listening);
    EXPECT_EQ (scripts, std::vector<juce::String> { sv::AssistReport::failureScript (sv::AssistReport::noMemoryReason) });
    EXPECT_EQ (lines, (std::vector<juce::String> { sv::AssistReport::abortedLine,
                                                   sv::AssistReport::reasonLine (sv::AssistReport::noMemoryReason) }));
}
