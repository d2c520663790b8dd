// The X resources are read through the framework's own X connection.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "EditorScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

namespace sv
{
namespace
{
// An Xft.dpi of 96 maps to a scale of 1.0, so 144 dpi gives 1.5 and then the 150 % choice.
constexpr double baseDpi = 96.0;
// Resource databases are a few kilobytes; this bounds a broken one (in 32-bit units).
constexpr long maxResourceWords = 64 * 1024;

/** The X server's resource database (what `xrdb -query` prints), empty without a display.
    Read from the root window's property: no program is started from the host's process. */
juce::String xServerResources()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    // Without an X display there is no resource database, and desktopScale then falls back to 1.0.
    if (display == nullptr)
        return {};

    juce::XWindowSystemUtilities::ScopedXLock lock;
    // getIfExists does not create the atom, so None means the server holds no resource database,
    // and that is treated as empty.
    const auto resourceManager = juce::XWindowSystemUtilities::Atoms::getIfExists (display, "RESOURCE_MANAGER");
    if (resourceManager == None)
        return {};

    // Reads from offset 0 up to maxResourceWords 32-bit units of the root window's property,
    // without deleting it, asking for type STRING.
    const juce::XWindowSystemUtilities::GetXProperty property (
        display, juce::X11Symbols::getInstance()->xDefaultRootWindow (display), resourceManager, 0, maxResourceWords,
        false, XA_STRING);
    // Only 8-bit data is accepted, because then numItems counts bytes and can be passed as the
    // UTF-8 length.
    if (! property.success || property.data == nullptr || property.actualFormat != 8)
        return {};
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (property.data), (int) property.numItems);
}
} // namespace

EditorScale::EditorScale (SharedPrefs store) : prefs (std::move (store)) {}

EditorScale EditorScale::forThisUser()
{
    return EditorScale (SharedPrefs (SharedPrefs::fileForDomain (domain)));
}

int EditorScale::load (juce::Rectangle<int> screenArea) const
{
    const auto stored = SharedPrefs::intEntry (prefs.read(), key);
    // A stored value counts only while it is still one of the choices; otherwise the desktop scale
    // is snapped to the nearest choice. Either way fitted then lowers it to what the screen takes,
    // sized without the graph panel.
    return fitted (stored && isChoice (*stored) ? *stored : nearestChoice (desktopScale()), screenArea);
}

bool EditorScale::store (int percent)
{
    if (! isChoice (percent))
        return false;
    // Stored as decimal text under key; the result is whatever the shared preferences' update
    // reports.
    return prefs.update ([percent] (SharedPrefs::Entries& entries) { entries[key] = std::to_string (percent); });
}

bool EditorScale::loadGraph() const
{
    // A missing or unparsable entry, or any value other than 1, reads as closed.
    return SharedPrefs::intEntry (prefs.read(), graphKey).value_or (0) == 1;
}

bool EditorScale::storeGraph (bool open)
{
    return prefs.update ([open] (SharedPrefs::Entries& entries) { entries[graphKey] = open ? "1" : "0"; });
}

juce::Rectangle<int> EditorScale::boundsAt (int percent, bool graphOpen)
{
    // Integer division truncates: at 75 % the width is 1024 × 75 / 100 = 768, and with the graph
    // open the height is (512 + 200) × 75 / 100 = 534.
    return { designWidth * percent / 100, (designHeight + (graphOpen ? editorGraphHeight : 0)) * percent / 100 };
}

bool EditorScale::isChoice (int percent)
{
    return std::find (std::begin (choices), std::end (choices), percent) != std::end (choices);
}

std::vector<int> EditorScale::choicesThatFit (juce::Rectangle<int> screenArea, bool graphOpen)
{
    std::vector<int> fitting;
    for (const auto choice : choices)
    {
        const auto editor = boundsAt (choice, graphOpen);
        const bool fits = editor.getWidth() <= screenArea.getWidth()
                          && editor.getHeight() + hostFrameHeight <= screenArea.getHeight();
        // The first and smallest choice is kept even when it does not fit, so the list is never
        // empty and back() and front() on it are valid. An empty area keeps every choice.
        if (fitting.empty() || fits || screenArea.isEmpty())
            fitting.push_back (choice);
    }
    return fitting;
}

int EditorScale::fitted (int percent, juce::Rectangle<int> screenArea, bool graphOpen)
{
    const auto fitting = choicesThatFit (screenArea, graphOpen);
    // upper_bound needs fitting in ascending order, which holds because choices are listed
    // smallest first. With fitting {75, 100, 125}: 200 gives 125, 110 gives 100, and 60 finds
    // nothing below it and gives 75.
    const auto above = std::upper_bound (fitting.begin(), fitting.end(), percent);
    return above == fitting.begin() ? fitting.front() : *std::prev (above);
}

juce::Rectangle<int> EditorScale::largestBounds (juce::Rectangle<int> screenArea)
{
    juce::Rectangle<int> largest;
    for (const bool graphOpen : { false, true })
        largest = largest.getUnion (boundsAt (choicesThatFit (screenArea, graphOpen).back(), graphOpen));
    return largest;
}

int EditorScale::nearestChoice (double scale)
{
    // A non-finite scale is treated as 1.0.
    const auto wanted = std::isfinite (scale) ? 100.0 * scale : 100.0;
    int best = 100;
    for (const auto choice : choices)
        if (std::abs (choice - wanted) < std::abs (best - wanted))
            best = choice;
    return best;
}

double EditorScale::desktopScale (const juce::String& gdkScale, const juce::String& xResources)
{
    const auto gdk = gdkScale.trim();
    // Only a positive whole number counts. "1.5" or "2x" is rejected and falls through to the X
    // resources.
    if (gdk.isNotEmpty() && gdk.containsOnly ("0123456789") && gdk.getIntValue() > 0)
        return gdk.getIntValue();

    for (const auto& line : juce::StringArray::fromLines (xResources))
    {
        // The line must begin exactly with the key, so indented lines are skipped.
        if (! line.startsWith ("Xft.dpi:"))
            continue;
        const auto dpi = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
        // The first positive value wins. An unparsable value gives 0 and later lines are still
        // tried.
        if (dpi > 0.0)
            return dpi / baseDpi;
    }
    return 1.0;
}

double EditorScale::desktopScale()
{
    const auto gdkScale = juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {});
    // Once GDK_SCALE is set at all, the X server is not read, so an invalid value such as "1.5"
    // yields 1.0.
    if (gdkScale.isNotEmpty())
        return desktopScale (gdkScale, {});
    return desktopScale ({}, xServerResources());
}
} // namespace sv
