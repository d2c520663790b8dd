#include "LevelFramer.h"
#include "VectorMath.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace sv
{
namespace
{
/** out[i] = the largest magnitude over the channels at sample i, in one vectorised pass per
    channel after the second. */
void largestMagnitudes (const float* const* x, int channels, int n, float* out) noexcept
{
    const auto& vector = vectorKernels();
    vector.peaks (x[0], x[std::min (channels, 2) - 1], out, n);
    for (int c = 2; c < channels; ++c)
        vector.peaks (out, x[c], out, n);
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
    outMagnitude.assign (inMagnitude.size(), 0.0f);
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
    // Scaling by a gain keeps the order of magnitudes, so the frame's largest is scaled
    // instead of every sample: the same value.
    largestMagnitudes (in, channels, n, inMagnitude.data());
    inScale = std::abs (inputGain);
}

void LevelFramer::takeOutput (const float* const* out, int channels, int n, LevelHistoryRing& ring,
                              RecentLevelFrames& recent) noexcept
{
    largestMagnitudes (out, channels, n, outMagnitude.data());
    for (int start = 0, count = 0; start < n; start += count)
    {
        count = std::min (length - filled, n - start);
        using juce::FloatVectorOperations;
        current.inPeak = std::max (current.inPeak, FloatVectorOperations::findMaximum (inMagnitude.data() + start, count) * inScale);
        current.outPeak = std::max (current.outPeak, FloatVectorOperations::findMaximum (outMagnitude.data() + start, count));
        current.gain = std::min (current.gain, FloatVectorOperations::findMinimum (gainOf.data() + start, count));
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
