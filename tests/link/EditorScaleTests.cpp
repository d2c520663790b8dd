/*
 * Checks sv::EditorScale in three ways. It derives a desktop scale from GDK_SCALE text and X
 * resource text, and maps a scale to the nearest offered size in percent. It stores a chosen size
 * through SharedPrefs so that a new instance reads it back.
 */
#include "link/EditorScale.h"

#include <gtest/gtest.h>

namespace
{
struct PrefsFile
{
    juce::TemporaryFile folder;
    juce::File file = folder.getFile().getChildFile ("kelvane-editor.prefs");

    PrefsFile() { folder.getFile().createDirectory(); }
    // Deletes the whole folder, including the prefs file that store() creates.
    ~PrefsFile() { folder.getFile().deleteRecursively(); }
};
} // namespace

TEST (EditorScale, DesktopScaleFromGdkScaleThenXftDpi)
{
    // gdk is the GDK_SCALE text and resources is the X resource listing. An empty string means
    // unset.
    struct Case { const char* name; const char* gdk; const char* resources; double scale; };
    // The dpi cases divide by 96: 144 gives 1.5 and 120 gives 1.25. A GDK_SCALE of 1.5 is not
    // used, so Xft.dpi 120 decides. A GDK_SCALE of 0, or an unreadable dpi, leaves 1.0.
    const Case cases[] = {
        { "nothing set", "", "", 1.0 },
        { "GDK_SCALE wins", "2", "Xft.dpi:\t144\n", 2.0 },
        { "Xft.dpi among other resources", "", "Xft.antialias:\t1\nXft.dpi:\t144\nXcursor.size:\t24\n", 1.5 },
        { "GDK_SCALE not a whole number", "1.5", "Xft.dpi:\t120\n", 1.25 },
        { "GDK_SCALE zero", "0", "", 1.0 },
        { "Xft.dpi unreadable", "", "Xft.dpi:\tlots\n", 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_DOUBLE_EQ (sv::EditorScale::desktopScale (c.gdk, c.resources), c.scale);
    }
}

TEST (EditorScale, NearestOfferedSize)
{
    // Scales snap to the sizes shown here: 1.1 gives 100, 1.2 gives 125 and 1.8 gives 200. Scales
    // out of range clamp, so 0.5 gives 75 and 3.0 gives 200, and NaN falls back to 100.
    const std::pair<double, int> cases[] = { { 1.0, 100 }, { 0.5, 75 }, { 1.1, 100 }, { 1.2, 125 }, { 1.5, 150 },
                                             { 1.8, 200 }, { 3.0, 200 }, { std::nan (""), 100 } };
    for (const auto& [scale, percent] : cases)
        EXPECT_EQ (sv::EditorScale::nearestChoice (scale), percent) << scale;
}

TEST (EditorScale, RemembersOnlyOfferedSizesAcrossInstances)
{
    PrefsFile prefs;
    sv::EditorScale first { sv::SharedPrefs (prefs.file) };
    // 110 is not an offered size, so store refuses it and does not create the file.
    EXPECT_FALSE (first.store (110));
    EXPECT_FALSE (prefs.file.exists());
    EXPECT_TRUE (first.store (150));
    EXPECT_EQ (sv::EditorScale (sv::SharedPrefs (prefs.file)).load(), 150);

    // A stored value that is not offered is ignored, and load falls back to the nearest choice for
    // the current desktop scale.
    ASSERT_TRUE (prefs.file.replaceWithText ("uiSizePercent=110\n"));
    EXPECT_EQ (sv::EditorScale (sv::SharedPrefs (prefs.file)).load(), sv::EditorScale::nearestChoice (sv::EditorScale::desktopScale()));
}
