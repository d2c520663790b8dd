/*
 * Drives a prepared plug-in block by block. Each block is filled from the test programme and
 * passed through processBlock while heap allocations are counted. The block is then scanned sample
 * by sample into the public findings. processVarying splits a sample total into random block
 * lengths drawn from the seeded Random, so runs with the same seed repeat their block pattern.
 */
#include "Driver.h"
#include "AllocationCounter.h"

#include <cmath>

juce::String OutputFindings::describe() const
{
    return juce::String (samples) + " samples, peak " + juce::String (peak, 3) + ", " + juce::String (nonFinite)
         + " non-finite, " + juce::String (runaway) + " beyond 1000, " + juce::String (silentBlocks) + " silenced blocks";
}

// The channel count is the larger of input and output channels, and at least one, so a plug-in
// with no inputs still gets a buffer to write into.
Driver::Driver (juce::AudioPluginInstance& instance, double sampleRate, int capacity, std::int64_t seed)
    : random (seed), plugin (instance), programme (sampleRate, seed),
      channels (std::max ({ instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels(), 1 }))
{
    buffer.setSize (channels, std::max (capacity, 1));
    midi.ensureSize (256);
}

void Driver::process (int n)
{
    buffer.setSize (channels, n, false, false, true); // within capacity: no reallocation
    programme.fill (buffer, n);

    // Only the span inside the Scope is attributed to the plug-in, and the difference of the
    // totals is added to the findings.
    const auto before = AllocationCounter::total();
    {
        const AllocationCounter::Scope counting;
        plugin.processBlock (buffer, midi);
    }
    findings.allocations += AllocationCounter::total() - before;
    midi.clear();

    bool silent = true;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const float* data = buffer.getReadPointer (c);
        for (int i = 0; i < n; ++i)
        {
            const float x = data[i];
            // Each sample counts in exactly one bucket, and peak follows only finite samples up to
            // 1000, so a runaway value never sets the peak.
            if (! std::isfinite (x))
                ++findings.nonFinite;
            else if (std::abs (x) > 1000.0f)
                ++findings.runaway;
            else
                findings.peak = std::max (findings.peak, (double) std::abs (x));
            // NaN compares unequal to zero, so a non-finite sample also makes the block not
            // silent.
            silent = silent && x == 0.0f;
        }
    }

    // A guard trip clears the whole block. The programme never stops sounding, so after
    // the oversamplers have filled, a silent block of some length is that mark.
    if (silent && n >= 64 && sinceStart > 16384)
        ++findings.silentBlocks;
    // sinceStart is raised only after the silence test, so no block starting within the first
    // 16384 samples is counted.
    sinceStart += n;
    findings.samples += n;
}

void Driver::processVarying (std::int64_t total, int maxBlock)
{
    while (total > 0)
    {
        // 1 + nextInt (maxBlock) gives 1 to maxBlock, and the last block is cut to what remains;
        // for example, a total of 10 with draws of 7 then 8 gives blocks of 7 and 3.
        const int n = (int) std::min<std::int64_t> (total, 1 + random.nextInt (maxBlock));
        process (n);
        total -= n;
    }
}
