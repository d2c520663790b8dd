/*
 * Tests how the editor picks its size. The desktop scale comes from GDK_SCALE or else Xft.dpi and
 * is rounded to the offered percentages 75, 100, 125, 150 and 200. A chosen size is kept in a
 * shared prefs file, only sizes that fit a screen area are offered, with or without the graph
 * panel, and the largest editor bounds are measured. The last test starts a private Xvfb server,
 * sets a resource on its root window and reopens the framework's X connection there, so
 * desktopScale() reads real server resources.
 */
#include <gtest/gtest.h>

// The framework's X connection is reopened on the test's own server (after the test
// framework, whose names the X headers' macros would take).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/EditorScale.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace
{
// The prefs file lives in a fresh temporary folder and is not created here, so a test can check
// whether store() wrote it.
struct PrefsFile
{
    juce::TemporaryFile folder;
    juce::File file = folder.getFile().getChildFile ("kelvane-editor.prefs");

    PrefsFile() { folder.getFile().createDirectory(); }
    ~PrefsFile() { folder.getFile().deleteRecursively(); }
};
/** A private X server that keeps its root window's properties between clients. */
struct PrivateXServer
{
    juce::String display;
    juce::ChildProcess server;

    // Takes the first display number from 150 to 199 that has neither a socket nor a lock file. It
    // starts Xvfb there with -noreset so root properties outlive each client, then waits up to
    // about five seconds (100 x 50 ms) for the socket. If this fails, the display stays empty or
    // no server answers, and the test's first run() reports it.
    PrivateXServer()
    {
        for (int n = 150; n < 200 && display.isEmpty(); ++n)
            if (! juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists()
                && ! juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists())
                display = ":" + juce::String (n);
        if (display.isEmpty() || ! server.start ("Xvfb " + display + " -noreset -nolisten tcp", 0))
            return;
        const auto socket = juce::File ("/tmp/.X11-unix/X" + display.substring (1));
        for (int i = 0; i < 100 && ! socket.exists(); ++i)
            juce::Thread::sleep (50);
    }

    ~PrivateXServer()
    {
        // Waits until the process has exited, so the display is gone before the next test.
        server.kill();
        while (server.isRunning())
            juce::Thread::sleep (5);
    }

    // Runs a client through env with DISPLAY set; true only if it starts, finishes within ten
    // seconds and exits with 0.
    bool run (const juce::StringArray& command) const
    {
        juce::ChildProcess client;
        juce::StringArray withDisplay { "env", "DISPLAY=" + display };
        withDisplay.addArray (command);
        return client.start (withDisplay)
               && client.waitForProcessToFinish (10000) && client.getExitCode() == 0;
    }
};
} // namespace

// A positive whole GDK_SCALE wins (2 over 144 dpi). Otherwise Xft.dpi over 96 gives the scale (144
// gives 1.5, 120 gives 1.25), so a GDK_SCALE of 1.5 is passed over just like an unset one. A zero
// or unreadable value falls back to 1.0.
TEST (EditorScale, DesktopScaleFromGdkScaleThenXftDpi)
{
    struct Case { const char* name; const char* gdk; const char* resources; double scale; };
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

// A scale rounds to the nearest offered percentage (1.1 gives 100, 1.2 gives 125, 1.8 gives 200),
// clamps to the ends (0.5 gives 75, 3.0 gives 200), and NaN gives 100.
TEST (EditorScale, NearestOfferedSize)
{
    const std::pair<double, int> cases[] = { { 1.0, 100 }, { 0.5, 75 }, { 1.1, 100 }, { 1.2, 125 }, { 1.5, 150 },
                                             { 1.8, 200 }, { 3.0, 200 }, { std::nan (""), 100 } };
    for (const auto& [scale, percent] : cases)
        EXPECT_EQ (sv::EditorScale::nearestChoice (scale), percent) << scale;
}

// store() refuses an unoffered size without creating the file, and a new instance reads back a
// stored 150. A hand-written unoffered 110 is ignored, and load() falls back to the nearest choice
// for the desktop scale.
TEST (EditorScale, RemembersOnlyOfferedSizesAcrossInstances)
{
    PrefsFile prefs;
    sv::EditorScale first { sv::SharedPrefs (prefs.file) };
    EXPECT_FALSE (first.store (110));
    EXPECT_FALSE (prefs.file.exists());
    EXPECT_TRUE (first.store (150));
    EXPECT_EQ (sv::EditorScale (sv::SharedPrefs (prefs.file)).load(), 150);

    ASSERT_TRUE (prefs.file.replaceWithText ("uiSizePercent=110\n"));
    EXPECT_EQ (sv::EditorScale (sv::SharedPrefs (prefs.file)).load(), sv::EditorScale::nearestChoice (sv::EditorScale::desktopScale()));
}

// A size fits if 1024 x 512 times it, plus the frame, fits the area. At 1920 x 1080, 200 % needs
// 2048 wide and is dropped, and 75 % stays offered even on 640 x 480. Only the area's size counts,
// not its position, and no known area offers everything.
TEST (EditorScale, OffersTheSizesThatFitTheScreen)
{
    // The host's window adds its frame below the editor's 1024 x 512 times the size.
    struct Case { const char* name; juce::Rectangle<int> area; std::vector<int> sizes; };
    const Case cases[] = {
        { "no screen known", {}, { 75, 100, 125, 150, 200 } },
        { "3840 x 2160", { 0, 0, 3840, 2160 }, { 75, 100, 125, 150, 200 } },
        { "2560 x 1440", { 0, 0, 2560, 1440 }, { 75, 100, 125, 150, 200 } },
        { "1920 x 1080", { 0, 0, 1920, 1080 }, { 75, 100, 125, 150 } },
        { "1920 x 1080 less a 40 px panel", { 0, 40, 1920, 1040 }, { 75, 100, 125, 150 } },
        { "1366 x 768", { 0, 0, 1366, 768 }, { 75, 100, 125 } },
        { "1280 x 720", { 0, 0, 1280, 720 }, { 75, 100 } },
        { "1024 x 768", { 0, 0, 1024, 768 }, { 75, 100 } },
        { "800 x 600", { 0, 0, 800, 600 }, { 75 } },
        { "smaller than the smallest", { 0, 0, 640, 480 }, { 75 } },
        { "second screen to the right", { 1920, 0, 2560, 1440 }, { 75, 100, 125, 150, 200 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (sv::EditorScale::choicesThatFit (c.area), c.sizes);
    }

    // With the graph panel open the editor is 200 px taller at 100 %.
    const Case withGraph[] = {
        { "no screen known", {}, { 75, 100, 125, 150, 200 } },
        { "2560 x 1440", { 0, 0, 2560, 1440 }, { 75, 100, 125, 150 } },
        { "1920 x 1080", { 0, 0, 1920, 1080 }, { 75, 100, 125 } },
        { "1366 x 768", { 0, 0, 1366, 768 }, { 75 } },
    };
    // With the panel the height is 712 times the size, so 1366 x 768 keeps only 75: 100 % already
    // needs 712 plus the frame.
    for (const auto& c : withGraph)
    {
        SCOPED_TRACE (juce::String ("graph open, ") + c.name);
        EXPECT_EQ (sv::EditorScale::choicesThatFit (c.area, true), c.sizes);
    }
}

// The width comes from the largest size that fits without the panel and the height from the
// largest that fits with it. At 1920 x 1080 that gives 150 % wide (1536) and 125 % tall with the
// panel (712 x 1.25 = 890).
TEST (EditorScale, TheLargestEditorCoversEverySizeAScreenOffers)
{
    // The widest without the panel, the tallest with it: 1024 x 512 (712 with the panel) times the size.
    struct Case { const char* name; juce::Rectangle<int> area; int width, height; };
    const Case cases[] = {
        { "no screen known", {}, 2048, 1424 },
        { "2560 x 1440", { 0, 0, 2560, 1440 }, 2048, 1068 },
        { "1920 x 1080", { 0, 0, 1920, 1080 }, 1536, 890 },
        { "1366 x 768", { 0, 0, 1366, 768 }, 1280, 640 },
        { "800 x 600", { 0, 0, 800, 600 }, 768, 534 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto largest = sv::EditorScale::largestBounds (c.area);
        EXPECT_EQ (largest.getWidth(), c.width);
        EXPECT_EQ (largest.getHeight(), c.height);
    }
}

// A stored 200 opens at the largest size that fits each area, while the file still holds 200;
// fitted() leaves a size that fits unchanged.
TEST (EditorScale, AStoredSizeThatNoLongerFitsOpensAtTheLargestThatDoes)
{
    PrefsFile prefs;
    ASSERT_TRUE (sv::EditorScale (sv::SharedPrefs (prefs.file)).store (200));
    struct Case { const char* name; juce::Rectangle<int> area; int opens; };
    const Case cases[] = { { "no screen known", {}, 200 },
                           { "2560 x 1440", { 0, 0, 2560, 1440 }, 200 },
                           { "1920 x 1080", { 0, 0, 1920, 1080 }, 150 },
                           { "1366 x 768", { 0, 0, 1366, 768 }, 125 },
                           { "800 x 600", { 0, 0, 800, 600 }, 75 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (sv::EditorScale (sv::SharedPrefs (prefs.file)).load (c.area), c.opens);
    }
    // The choice itself is kept for a larger screen.
    EXPECT_EQ (sv::SharedPrefs::intEntry (sv::SharedPrefs (prefs.file).read(), sv::EditorScale::key), 200);
    EXPECT_EQ (sv::EditorScale::fitted (100, { 0, 0, 1920, 1080 }), 100);
}

TEST (EditorScale, DesktopScaleReadsTheXServersResources)
{
    const PrivateXServer x;
    // The Xft.dpi resource is set as the root window's RESOURCE_MANAGER property, next to another
    // resource, so desktopScale() has to pick it out.
    ASSERT_TRUE (x.run ({ "xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                          "Xcursor.size:\t24\nXft.dpi:\t144\n" }))
        << "no X server on " << x.display;

    // The framework opens its X connection on first use, on the display named then.
    juce::XWindowSystem::deleteInstance();
    setenv ("DISPLAY", x.display.toRawUTF8(), 1);
    // With GDK_SCALE unset, the scale can only come from the server's Xft.dpi.
    unsetenv ("GDK_SCALE");
    EXPECT_DOUBLE_EQ (sv::EditorScale::desktopScale(), 1.5);
    // The connection to the private server is dropped again before the server is killed.
    juce::XWindowSystem::deleteInstance();
}
