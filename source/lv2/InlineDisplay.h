#pragma once

#include "dsp/RecentLevelFrames.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sv
{
/** The small picture an LV2 host shows of the plug-in in its mixer strip: the recent
    gain reduction as a history that scrolls to the left, and the present reduction as a
    bar at the right edge, both hanging from 0 dB at the top down to fullScaleDb at the
    bottom, in the page's colours. Pure pixel code: 32-bit pixels, alpha in the top byte,
    premultiplied, in the machine's byte order (cairo's ARGB32), drawn from the newest
    frames of a RecentLevelFrames. For the host's GUI thread, never the audio thread. */
class InlineDisplay
{
public:
    /** The reduction at the picture's bottom edge, dB. */
    static constexpr float fullScaleDb = 20.0f;
    /** The span the history shows at any width (in whole frames per column). */
    static constexpr double historySeconds = 3.0;
    /** The picture's height for its width, before the host's limit. */
    static constexpr double heightPerWidth = 0.5;

    /** Draws the picture width pixels wide and as tall as heightPerWidth says, but no
        taller than maxHeight. The pixels are allocated only when the size changes.
        False, and nothing drawn, for a width or height below one pixel. */
    bool draw (const RecentLevelFrames& recent, int width, int maxHeight);

    int width() const noexcept { return pictureWidth; }
    int height() const noexcept { return pictureHeight; }
    /** Bytes from one row to the next. */
    int stride() const noexcept { return pictureWidth * (int) sizeof (std::uint32_t); }
    std::uint32_t* pixels() noexcept { return picture.data(); }
    std::uint32_t pixelAt (int x, int y) const noexcept { return picture[(size_t) (y * pictureWidth + x)]; }

    /** Where the bar of the present reduction starts, in pixels from the left. */
    int barLeft() const noexcept;

private:
    std::vector<std::uint32_t> picture;
    int pictureWidth = 0, pictureHeight = 0;
    std::array<LevelFrame, RecentLevelFrames::capacity> frames {};

    void fill (int left, int top, int right, int bottom, std::uint32_t colour) noexcept;
    int depthOf (float gain) const noexcept;
    void drawHistory (const RecentLevelFrames& recent, std::uint32_t end, int columns) noexcept;
};
} // namespace sv
