/*
 * Picks the editor's size percent. A stored choice in the user's shared preferences wins;
 * otherwise the offered choice nearest the desktop scale is used. That scale comes from an integer
 * GDK_SCALE, else from Xft.dpi divided by 96, else 1.0.
 */
#include "EditorScale.h"

#include <algorithm>
#include <cmath>

namespace sv
{
namespace
{
constexpr double baseDpi = 96.0;
constexpr int xrdbTimeoutMs = 1000;
} // namespace

EditorScale::EditorScale (SharedPrefs store) : prefs (std::move (store)) {}

EditorScale EditorScale::forThisUser()
{
    return EditorScale (SharedPrefs (SharedPrefs::fileForDomain (domain)));
}

int EditorScale::load() const
{
    const auto stored = SharedPrefs::intEntry (prefs.read(), key);
    // A stored value that is not an offered choice counts as absent.
    return stored && isChoice (*stored) ? *stored : nearestChoice (desktopScale());
}

bool EditorScale::store (int percent)
{
    if (! isChoice (percent))
        return false;
    return prefs.update ([percent] (SharedPrefs::Entries& entries) { entries[key] = std::to_string (percent); });
}

bool EditorScale::isChoice (int percent)
{
    return std::find (std::begin (choices), std::end (choices), percent) != std::end (choices);
}

int EditorScale::nearestChoice (double scale)
{
    // Non-finite scales count as 100 %, and the strict comparison keeps the earlier choice on a
    // tie.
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
    // Only a positive whole number counts: "2" gives 2.0, while "1.5" or "0" falls through.
    if (gdk.isNotEmpty() && gdk.containsOnly ("0123456789") && gdk.getIntValue() > 0)
        return gdk.getIntValue();

    for (const auto& line : juce::StringArray::fromLines (xResources))
    {
        if (! line.startsWith ("Xft.dpi:"))
            continue;
        const auto dpi = line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();
        // For example, Xft.dpi: 144 gives 1.5.
        if (dpi > 0.0)
            return dpi / baseDpi;
    }
    return 1.0;
}

double EditorScale::desktopScale()
{
    const auto gdkScale = juce::SystemStats::getEnvironmentVariable ("GDK_SCALE", {});
    // A set GDK_SCALE decides alone: if it is not a positive integer, the result is 1.0 and xrdb
    // is never queried.
    if (gdkScale.isNotEmpty())
        return desktopScale (gdkScale, {});
    juce::String resources;
    juce::ChildProcess xrdb;
    // A failed start, or a query still running after one second, leaves the resources empty and
    // gives 1.0.
    if (xrdb.start ("xrdb -query", juce::ChildProcess::wantStdOut) && xrdb.waitForProcessToFinish (xrdbTimeoutMs))
        resources = xrdb.readAllProcessOutput();
    return desktopScale ({}, resources);
}
} // namespace sv
