#pragma once

#include "EditorSizes.h"
#include "link/SharedPrefs.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace sv
{
/** The editor's size as a percentage of its design size, one of the offered choices,
    and whether the graph panel extends it, both remembered per user in the shared
    preferences so that every instance and every later session opens as last left. With nothing stored, the first size
    follows the desktop's scale. Only sizes whose window fits the screen the editor is on
    are offered there. Message thread (file I/O). */
class EditorScale
{
public:
    static constexpr const auto& choices = editorSizeChoices;
    static constexpr const char* domain = "kelvane-editor";
    static constexpr const char* key = "uiSizePercent";
    static constexpr const char* graphKey = "graphOpen";
    /** The editor's size at 100 %, in logical pixels. */
    static constexpr int designWidth = 1024, designHeight = 512;
    /** Height kept free on the screen for the host's window around the editor (its title
        bar and its own controls), in logical pixels. */
    static constexpr int hostFrameHeight = 96;

    explicit EditorScale (SharedPrefs store);

    /** The preferences of the user running this process. */
    static EditorScale forThisUser();

    /** The stored size if it is one of the choices, else the desktop's; brought down to
        the largest that fits screenArea (logical pixels, empty for no known screen). */
    [[nodiscard]] int load (juce::Rectangle<int> screenArea = {}) const;

    /** Remembers a size; false for one that is not offered or a failed write. */
    bool store (int percent);

    /** Whether the graph panel was left open; closed when nothing is stored. */
    [[nodiscard]] bool loadGraph() const;

    /** Remembers whether the graph panel is open; false for a failed write. */
    bool storeGraph (bool open);

    /** The editor's size in logical pixels at a percentage, with or without the graph panel. */
    [[nodiscard]] static juce::Rectangle<int> boundsAt (int percent, bool graphOpen);

    [[nodiscard]] static bool isChoice (int percent);

    /** The choices whose editor (with the graph panel when graphOpen), with the host's
        frame, fits a screen area in logical pixels; the smallest is always among them,
        and all are for an empty area. */
    [[nodiscard]] static std::vector<int> choicesThatFit (juce::Rectangle<int> screenArea, bool graphOpen = false);

    /** percent when it fits the area, else the largest choice that does. */
    [[nodiscard]] static int fitted (int percent, juce::Rectangle<int> screenArea, bool graphOpen = false);

    /** The largest editor a screen area takes, with the graph panel open or closed: as
        wide as the widest and as tall as the tallest size that fits. */
    [[nodiscard]] static juce::Rectangle<int> largestBounds (juce::Rectangle<int> screenArea);

    /** The offered size nearest to a scale factor (1.0 is 100 %). */
    [[nodiscard]] static int nearestChoice (double scale);

    /** The desktop's scale factor from GDK_SCALE (a whole number) when set, else from
        the Xft.dpi line of the X resources (96 dpi is 1.0), else 1.0. */
    [[nodiscard]] static double desktopScale (const juce::String& gdkScale, const juce::String& xResources);

    /** desktopScale() for this process: its GDK_SCALE and the X server's resources. */
    [[nodiscard]] static double desktopScale();

private:
    SharedPrefs prefs;
};
} // namespace sv
