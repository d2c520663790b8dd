/*
 * Paces and draws the inline display. On the audio thread, played() counts down samples and asks
 * the host for a redraw once an interval has passed. On the GUI thread, render() draws the newest
 * level frames at a capped size and lends the picture's pixels to the host as its surface.
 */
#include "Lv2InlineDisplay.h"

#include <algorithm>
#include <cmath>

namespace sv
{
Lv2InlineDisplay::Lv2InlineDisplay (const LV2_Inline_Display* hostFeature, double sampleRate) noexcept
    : host (hostFeature != nullptr && hostFeature->queue_draw != nullptr ? hostFeature : nullptr),
      interval ((std::uint32_t) std::max (1.0, std::ceil (sampleRate / drawsPerSecond))),
      untilNext (interval)
{
}

void Lv2InlineDisplay::played (std::uint32_t frames) noexcept
{
    if (host == nullptr)
        return;
    if (frames < untilNext)
    {
        untilNext -= frames;
        return;
    }
    // A whole interval from here, however long the block: never more than drawsPerSecond.
    untilNext = interval;
    host->queue_draw (host->handle);
}

LV2_Inline_Display_Image_Surface* Lv2InlineDisplay::render (const RecentLevelFrames& recent, std::uint32_t width,
                                                            std::uint32_t maxHeight)
{
    // Oversized requests are clamped before the cast to int, so huge unsigned values cannot turn
    // negative.
    if (! picture.draw (recent, (int) std::min (width, largestSide), (int) std::min (maxHeight, largestSide)))
        return nullptr;
    surface = { reinterpret_cast<unsigned char*> (picture.pixels()), picture.width(), picture.height(), picture.stride() };
    return &surface;
}
} // namespace sv
