#pragma once

#include "InlineDisplay.h"
#include "InlineDisplayExtension.h"

#include <cstdint>

namespace sv
{
/** The plug-in's side of Ardour's inline display: run() counts the audio played and asks
    the host (its queue_draw feature) to draw again at most drawsPerSecond times a second
    of audio; the host then calls render() off the audio thread, which draws the newest
    level frames into a picture this object owns. A host without the feature is asked
    nothing, and one that never renders costs run() only the count. */
class Lv2InlineDisplay
{
public:
    static constexpr double drawsPerSecond = 30.0;
    /** The largest width or height drawn, pixels: a larger request gets this much. */
    static constexpr std::uint32_t largestSide = 4096;

    /** hostFeature: the queue_draw feature's data, or nullptr when the host has none. */
    Lv2InlineDisplay (const LV2_Inline_Display* hostFeature, double sampleRate) noexcept;

    /** Audio thread: no allocation, no lock. */
    void played (std::uint32_t frames) noexcept;

    /** The host's GUI thread: the picture, width wide and at most maxHeight tall, valid
        until the next render() or the plug-in's end; nullptr for an empty size. */
    LV2_Inline_Display_Image_Surface* render (const RecentLevelFrames& recent, std::uint32_t width, std::uint32_t maxHeight);

private:
    const LV2_Inline_Display* host;
    const std::uint32_t interval; // samples between two requests
    std::uint32_t untilNext;
    InlineDisplay picture;
    LV2_Inline_Display_Image_Surface surface {};
};
} // namespace sv
