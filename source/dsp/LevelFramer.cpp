#include "LevelFramer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace sv
{
namespace
{
float largestMagnitude (const float* x, int n) noexcept
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (x, n);
    return std::max (-range.getStart(), range.getEnd());
}
constexpr double unpreparedRate = 48000.0;
constexpr int unpreparedBlock = 512;
} // namespace

LevelFramer::LevelFramer()
{
    prepare (unpreparedRate, unpreparedBlock);
}

void LevelFramer::prepare (double sampleRate, int maximumBlock)
{
    length = std::max (1, (int) std::floor (sampleRate * frameSeconds));
    inMagnitude.assign ((size_t) std::max (maximumBlock, 1), 0.0f);
    gainOf.assign (inMagnitude.size(), 1.0f);
    reset();
}

void LevelFramer::reset() noexcept
{
    filled = 0;
    current = {};
}

void LevelFramer::takeInput (const float* const* in, int channels, int n, float inputGain) noexcept
{
    float* const magnitude = inMagnitude.data();
    juce::FloatVectorOperations::abs (magnitude, in[0], n);
    for (int c = 1; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            magnitude[i] = std::max (magnitude[i], std::abs (in[c][i]));
    juce::FloatVectorOperations::multiply (magnitude, std::abs (inputGain), n);
}

void LevelFramer::takeOutput (const float* const* out, int channels, int n, LevelHistoryRing& ring,
                              RecentLevelFrames& recent) noexcept
{
    for (int start = 0, count = 0; start < n; start += count)
    {
        count = std::min (length - filled, n - start);
        current.inPeak = std::max (current.inPeak, juce::FloatVectorOperations::findMaximum (inMagnitude.data() + start, count));
        for (int c = 0; c < channels; ++c)
            current.outPeak = std::max (current.outPeak, largestMagnitude (out[c] + start, count));
        current.gain = std::min (current.gain, juce::FloatVectorOperations::findMinimum (gainOf.data() + start, count));
        filled += count;
        if (filled == length)
        {
            ring.push (current);
            recent.push (current);
            reset();
        }
    }
}
} // namespace sv
