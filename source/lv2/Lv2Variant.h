#pragma once

#include <array>

namespace sv
{

/** One of the plug-ins the LV2 bundle offers: the same processor on a stereo or a mono
    bus. A host picks the one that fits the track; the stereo one keeps the plug-in's
    original URI. */
struct Lv2Variant
{
    const char* uri;
    const char* name;
    int numChannels;

    static constexpr const char* uiUri = KELVANE_LV2_URI "#ui";
    static constexpr const char* stateKey = KELVANE_LV2_URI "#state";
};

inline constexpr std::array<Lv2Variant, 2> lv2Variants { {
    { KELVANE_LV2_URI, "Kelvane", 2 },
    { KELVANE_LV2_URI "/mono", "Kelvane Mono", 1 },
} };

} // namespace sv
