#pragma once

// Ardour's inline-display extension, as its public header defines it (no system package
// ships that header): a host that shows a small picture of a plug-in in its mixer strip
// offers queue_draw to the plug-in, and asks the plug-in's interface for the picture.

#include <lv2/core/lv2.h>

namespace sv::inlineDisplay
{
/** The plug-in's extension data (lv2:extensionData) and the host's feature (optional). */
inline constexpr const char* interfaceUri = "http://harrisonconsoles.com/lv2/inlinedisplay#interface";
inline constexpr const char* queueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";
} // namespace sv::inlineDisplay

extern "C"
{
/** A picture: ARGB32 pixels, premultiplied, native byte order (cairo's format), rows
    stride bytes apart. The plug-in owns the pixels until it is cleaned up. */
typedef struct
{
    unsigned char* data;
    int width;
    int height;
    int stride;
} LV2_Inline_Display_Image_Surface;

/** The host's feature: queue_draw, callable from run(), asks for a render() later. */
typedef struct
{
    void* handle;
    void (*queue_draw) (void* handle);
} LV2_Inline_Display;

/** The plug-in's extension data: render() is called off the audio thread (usually the
    host's GUI thread) with the width to fill and the height not to exceed. */
typedef struct
{
    LV2_Inline_Display_Image_Surface* (*render) (LV2_Handle instance, uint32_t w, uint32_t h);
} LV2_Inline_Display_Interface;
}
