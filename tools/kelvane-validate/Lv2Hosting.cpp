/*
 * Builds the LV2 format with HOME pointed at a missing folder, then puts HOME back.
 */
#include "Lv2Hosting.h"

#include <cstdlib>

std::unique_ptr<juce::LV2PluginFormat> makeLv2FormatWithoutUserFolder()
{
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    setenv ("HOME", "/nonexistent", 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();
    setenv ("HOME", home.toRawUTF8(), 1);
    return format;
}
