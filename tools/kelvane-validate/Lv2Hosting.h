#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The framework's LV2 hosting, made without the user's ~/.lv2. The format loads its
    default folders as it is made, and lilv keeps the first plug-in of a URI, so an
    installed copy there would otherwise stand in for the bundle a tool means to load.
    Message thread only. */
std::unique_ptr<juce::LV2PluginFormat> makeLv2FormatWithoutUserFolder();
