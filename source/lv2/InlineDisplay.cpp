#include "InlineDisplay.h"

#include "dsp/LevelFramer.h"

#include <algorithm>
#include <cmath>

namespace sv
{
namespace
{
// The page's graph colours, opaque: its surface, its grid, the reduction's fill (the
// edge colour at 55 % over the surface) and the reduction's edge.
constexpr std::uint32_t background = 0xff2d2d2d;
constexpr std::uint32_t gridLine = 0xff3a3a3a;
constexpr std::uint32_t reductionFill = 0xff976576;
constexpr std::uint32_t reductionEdge = 0xffed93b1;

constexpr float gridStepDb = 6.0f;
// The bar takes a tenth of the width, at least a few pixels, a pixel apart from the history.
constexpr int barShareOfWidth = 10;
constexpr int minBarWidth = 3;
constexpr int barGap = 1;
constexpr double framesPerSecond = 1.0 / LevelFramer::frameSeconds;
} // namespace

int InlineDisplay::barLeft() const noexcept
{
    return std::max (0, pictureWidth - std::max (minBarWidth, pictureWidth / barShareOfWidth));
}

bool InlineDisplay::draw (const RecentLevelFrames& recent, int width, int maxHeight)
{
    const int height = std::min (maxHeight, (int) std::lround (width * heightPerWidth));
    if (width < 1 || height < 1)
        return false;
    if (width != pictureWidth || height != pictureHeight)
    {
        picture.assign ((size_t) width * (size_t) height, background);
        pictureWidth = width;
        pictureHeight = height;
    }

    fill (0, 0, width, height, background);
    for (float db = gridStepDb; db < fullScaleDb; db += gridStepDb)
    {
        const int y = (int) std::lround (db / fullScaleDb * (float) height);
        fill (0, y, width, y + 1, gridLine);
    }

    const auto end = recent.count();
    const int bar = barLeft();
    drawHistory (recent, end, bar - barGap);

    LevelFrame newest;
    if (recent.copy (end, &newest, 1) == 1)
        fill (bar, 0, width, depthOf (newest.gain), reductionEdge);
    return true;
}

// Each column shows the deepest reduction of its frames. Columns hold the same frames
// from one drawing to the next (they start at multiples of the frames per column), so
// the history moves by whole columns instead of flickering.
void InlineDisplay::drawHistory (const RecentLevelFrames& recent, std::uint32_t end, int columns) noexcept
{
    if (columns < 1)
        return;
    const int perColumn = std::max (1, (int) std::lround (historySeconds * framesPerSecond / columns));
    const int shown = std::min (columns, (int) RecentLevelFrames::capacity / perColumn);
    const int wanted = shown * perColumn;
    const int intact = recent.copy (end - end % (std::uint32_t) perColumn, frames.data(), wanted);
    std::fill_n (frames.begin(), wanted - intact, LevelFrame {}); // as if nothing was played then

    for (int c = 0; c < shown; ++c)
    {
        const auto first = frames.begin() + c * perColumn;
        const auto deepest = std::min_element (first, first + perColumn, [] (const auto& a, const auto& b) {
            return a.gain < b.gain;
        });
        const int depth = depthOf (deepest->gain);
        const int x = columns - shown + c;
        fill (x, 0, x + 1, depth - 1, reductionFill);
        fill (x, depth - 1, x + 1, depth, reductionEdge);
    }
}

int InlineDisplay::depthOf (float gain) const noexcept
{
    const float reductionDb = -20.0f * std::log10 (std::max (gain, 1.0e-6f));
    if (! (reductionDb > 0.0f))
        return 0;
    return (int) std::lround (std::min (reductionDb / fullScaleDb, 1.0f) * (float) pictureHeight);
}

void InlineDisplay::fill (int left, int top, int right, int bottom, std::uint32_t colour) noexcept
{
    left = std::max (left, 0);
    top = std::max (top, 0);
    right = std::min (right, pictureWidth);
    bottom = std::min (bottom, pictureHeight);
    if (left >= right)
        return;
    for (int y = top; y < bottom; ++y)
        std::fill (picture.begin() + y * pictureWidth + left, picture.begin() + y * pictureWidth + right, colour);
}
} // namespace sv
