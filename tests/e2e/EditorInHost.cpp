// A small plug-in host for the editor's end-to-end check under X: loads the built VST3 or
// LV2 from disk, opens the editor, waits for the page, drags a knob with real mouse input
// (xdotool), plays audio and watches the meters, and opens and closes the editor again
// and again, checking that no helper process is left behind. With --fallback it loads a
// bundle whose web view helper has been taken away and checks the editor's native stand-in.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <iostream>
#include <set>

namespace
{
using namespace juce;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Places on the 1024 x 512 surface, relative to the editor's top-left corner.
const Point<int> inputGainKnob { 192, 288 };
const Rectangle<int> inputMeter { 64, 80, 256, 128 };
// The native stand-in's first control row (Input Gain): its slider's track.
const Point<int> fallbackInputGainSlider { 200, 143 };

bool failed = false;

void check (bool ok, const String& what)
{
    std::cout << (ok ? "ok   " : "FAIL ") << what << std::endl;
    failed = failed || ! ok;
}

// Like most hosts, count X errors and carry on instead of exiting. (Without a window
// manager the framework asks for properties under atoms no one has made: BadAtom.)
int xErrors = 0;

int countXError (Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

/** Reads the screen through X, independent of any toolkit in this process. */
class ScreenReader
{
public:
    ScreenReader() : display (XOpenDisplay (nullptr)) { XSetErrorHandler (countXError); }
    ~ScreenReader() { if (display != nullptr) XCloseDisplay (display); }

    Image grab (Rectangle<int> area) const
    {
        Image image (Image::RGB, area.getWidth(), area.getHeight(), true);
        auto* x = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                             (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
        if (x == nullptr)
            return image;

        for (int py = 0; py < area.getHeight(); ++py)
            for (int px = 0; px < area.getWidth(); ++px)
            {
                const auto p = XGetPixel (x, px, py);
                image.setPixelAt (px, py, Colour ((uint8) (p >> 16), (uint8) (p >> 8), (uint8) p));
            }
        XDestroyImage (x);
        return image;
    }

private:
    Display* display;
};

/** The share of pixels that are clearly not black: the surface is dark grey, never black. */
double paintedShare (const Image& image)
{
    int lit = 0;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
            lit += image.getPixelAt (x, y).getBrightness() > 0.08f ? 1 : 0;
    return lit / (double) ((image.getHeight() / 4) * (image.getWidth() / 4));
}

double meanDifference (const Image& a, const Image& b)
{
    double sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            sum += std::abs (a.getPixelAt (x, y).getBrightness() - b.getPixelAt (x, y).getBrightness());
    return sum / (a.getWidth() * a.getHeight());
}

struct ProcessInfo
{
    int pid, parent;
    String name;
};

std::vector<ProcessInfo> allProcesses()
{
    std::vector<ProcessInfo> result;
    for (const auto& entry : RangedDirectoryIterator (File ("/proc"), false, "*", File::findDirectories))
    {
        const auto pid = entry.getFile().getFileName().getIntValue();
        if (pid <= 0)
            continue;
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto rest = StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (rest.size() > 1)
            result.push_back ({ pid, rest[1].getIntValue(), name });
    }
    return result;
}

/** Our helper processes and everything they started. */
std::set<int> helperFamily()
{
    const auto processes = allProcesses();
    std::set<int> family;
    for (const auto& p : processes)
        if (p.parent == (int) getpid() && p.name == "kelvane-webview")
            family.insert (p.pid);

    for (bool grew = true; grew;)
    {
        grew = false;
        for (const auto& p : processes)
            if (family.count (p.parent) != 0 && family.insert (p.pid).second)
                grew = true;
    }
    return family;
}

bool anyAlive (const std::set<int>& pids)
{
    for (auto pid : pids)
        if (File ("/proc/" + String (pid)).exists() && ! File ("/proc/" + String (pid) + "/stat").loadFileAsString().contains (") Z"))
            return true;
    return false;
}

/** The host side: the plug-in, its audio and its window. */
class Host
{
public:
    explicit Host (std::unique_ptr<AudioPluginInstance> p) : plugin (std::move (p))
    {
        plugin->enableAllBuses();
        plugin->prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
    }

    ~Host()
    {
        closeEditor();
        plugin->releaseResources();
    }

    /** Runs the message loop for ms, feeding the plug-in a block every 10 ms. */
    void run (int ms) { runLoop (ms, true); }

    /** Runs the message loop for ms as a host does while its audio is stopped. */
    void runWithoutAudio (int ms) { runLoop (ms, false); }

    void runLoop (int ms, bool withAudio)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + ms;
        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            MessageManager::getInstance()->runDispatchLoopUntil (10);
            if (withAudio)
                processBlock();
        }
    }

    /** Runs until condition holds or timeoutMs passes; returns the time taken, or -1. */
    double runUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        while (juce::Time::getMillisecondCounterHiRes() - start < timeoutMs)
        {
            if (condition())
                return juce::Time::getMillisecondCounterHiRes() - start;
            run (20);
        }
        return -1.0;
    }

    void openEditor()
    {
        window = std::make_unique<Component>();
        editor.reset (plugin->createEditorIfNeeded());
        window->addAndMakeVisible (*editor);
        window->setBounds (editor->getLocalBounds());
        window->addToDesktop (0);
        window->setVisible (true);
    }

    void closeEditor()
    {
        if (editor != nullptr)
            plugin->editorBeingDeleted (editor.get());
        editor.reset();
        window.reset();
    }

    Rectangle<int> editorOnScreen() const { return editor->getScreenBounds(); }

    AudioProcessorParameter* parameterNamed (const String& name) const
    {
        for (auto* p : plugin->getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    String parameterNames() const
    {
        StringArray names;
        for (auto* p : plugin->getParameters())
            names.add (p->getName (100));
        return String (names.size()) + ": " + names.joinIntoString (", ");
    }

    void setLevelDb (float db) { level = Decibels::decibelsToGain (db, -200.0f); }

    void processBlock()
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto s = level * (float) std::sin (phase);
            phase += MathConstants<double>::twoPi * 1000.0 / sampleRate;
            buffer.setSample (0, i, s);
            buffer.setSample (1, i, s);
        }
        MidiBuffer midi;
        plugin->processBlock (buffer, midi);
    }

private:
    std::unique_ptr<AudioPluginInstance> plugin;
    std::unique_ptr<Component> window;
    std::unique_ptr<AudioProcessorEditor> editor;
    AudioBuffer<float> buffer;
    float level = 0.0f;
    double phase = 0.0;
};

/** Loads the bundle's plug-in; plugins is the format, which must outlive the instance. */
std::unique_ptr<AudioPluginInstance> load (const String& format, const String& path, std::unique_ptr<AudioPluginFormat>& plugins)
{
    OwnedArray<PluginDescription> found;

    if (format == "VST3")
    {
        plugins = std::make_unique<VST3PluginFormat>();
        plugins->findAllTypesForFile (found, path);
    }
    else
    {
        plugins = std::make_unique<LV2PluginFormat>();
        // The world holds every plug-in on the system; take the one the bundle's manifest names.
        const auto manifest = File (path).getChildFile ("manifest.ttl").loadFileAsString();
        for (const auto& uri : plugins->searchPathsForPlugins (FileSearchPath (File (path).getParentDirectory().getFullPathName()), true, false))
            if (manifest.contains ("<" + uri + ">"))
                plugins->findAllTypesForFile (found, uri);
    }

    if (found.isEmpty())
        return nullptr;

    String error;
    auto instance = plugins->createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    if (instance == nullptr)
        std::cout << "cannot load: " << error << std::endl;
    return instance;
}

/** Drags from a point by a distance with real mouse input while the host runs its message loop. */
void drag (Host& host, Point<int> from, Point<int> by)
{
    constexpr int steps = 10;
    StringArray command { "xdotool", "mousemove", String (from.x), String (from.y), "mousedown", "1" };
    for (int step = 1; step <= steps; ++step)
    {
        const auto at = from + by * step / steps;
        command.addArray ({ "mousemove", String (at.x), String (at.y), "sleep", "0.01" });
    }
    command.addArray ({ "mouseup", "1" });

    ChildProcess xdotool;
    xdotool.start (command);
    while (xdotool.isRunning())
        host.runWithoutAudio (10);
}
/** Counts a parameter's change gestures as the host sees them. */
struct GestureCount final : public AudioProcessorParameter::Listener
{
    int begun = 0, ended = 0;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begun : ended); }
};

void saveScreenshot (const Image& shot, const String& path)
{
    File (path).deleteFile();
    FileOutputStream out { File (path) };
    check (PNGImageFormat().writeImageToStream (shot, out), "screenshot saved to " + path);
}

/** The editor of a bundle without its web view helper: a native stand-in that works. */
int checkFallback (Host& host, ScreenReader& screen, AudioProcessorParameter& inputGain, const String& screenshotPath)
{
    const auto painted = [&] { return paintedShare (screen.grab (host.editorOnScreen())) > 0.3; };
    host.openEditor();
    check (host.runUntil (painted, 20000) >= 0, "the editor draws its native stand-in");
    host.run (500);
    check (helperFamily().empty(), "no web view helper runs");
    saveScreenshot (screen.grab (host.editorOnScreen()), screenshotPath);

    GestureCount gestures;
    inputGain.addListener (&gestures);
    const auto before = inputGain.getValue();
    drag (host, host.editorOnScreen().getPosition() + fallbackInputGainSlider, { 150, 0 });
    host.run (300);
    inputGain.removeListener (&gestures);
    check (std::abs (inputGain.getValue() - before) > 0.01f,
           "dragging the stand-in's slider changed the host's Input Gain: " + String (before, 3) + " -> "
               + String (inputGain.getValue(), 3) + " (" + inputGain.getCurrentValueAsText() + ")");
    check (gestures.begun >= 1 && gestures.begun == gestures.ended,
           "the drag reached the host as gestures: " + String (gestures.begun) + " begun, " + String (gestures.ended) + " ended");

    host.closeEditor();
    host.run (200);
    return failed ? 1 : 0;
}
/** Prints a parameter's value from the state the Standalone saved in its settings file. */
int printSavedValue (const File& settings, const String& parameterId)
{
    const auto properties = XmlDocument::parse (settings);
    const auto* saved = properties != nullptr ? properties->getChildByAttribute ("name", "filterState") : nullptr;
    MemoryBlock state;
    if (saved == nullptr || ! state.fromBase64Encoding (saved->getStringAttribute ("val")))
        return 1;
    const auto tree = AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    const auto* parameter = tree != nullptr ? tree->getChildByAttribute ("id", parameterId) : nullptr;
    if (parameter == nullptr)
        return 1;
    std::cout << parameter->getStringAttribute ("value") << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 4 && String (argv[1]) == "--saved-value")
        return printSavedValue (File (argv[2]), argv[3]);

    if (argc < 4)
    {
        std::cerr << "usage: kelvane_editor_host VST3|LV2 <plug-in bundle> <screenshot.png> [open/close rounds | --fallback]\n"
                     "       kelvane_editor_host --saved-value <the Standalone's Kelvane.settings> <parameter id>\n";
        return 2;
    }

    const String format (argv[1]), bundle (argv[2]), screenshotPath (argv[3]);
    const bool fallback = argc > 4 && String (argv[4]) == "--fallback";
    const int rounds = argc > 4 && ! fallback ? String (argv[4]).getIntValue() : 10;

    const ScopedJuceInitialiser_GUI gui;
    ScreenReader screen;
    std::cout << "== " << format << ": " << bundle << std::endl;

    std::unique_ptr<AudioPluginFormat> pluginFormat;
    auto instance = load (format, bundle, pluginFormat);
    check (instance != nullptr, "the plug-in loads");
    if (instance == nullptr)
        return 1;

    Host host (std::move (instance));
    auto* inputGain = host.parameterNamed ("Input Gain");
    check (inputGain != nullptr, "the host sees the Input Gain parameter among " + host.parameterNames());
    if (inputGain == nullptr)
        return 1;
    if (fallback)
        return checkFallback (host, screen, *inputGain, screenshotPath);

    const auto pageShown = [&] { return paintedShare (screen.grab (host.editorOnScreen())) > 0.3; };

    // Open: time from asking for the editor to a painted surface.
    const auto openStart = juce::Time::getMillisecondCounterHiRes();
    host.openEditor();
    const auto shownAfter = host.runUntil (pageShown, 20000);
    check (shownAfter >= 0, "the page shows, " + String (roundToInt (juce::Time::getMillisecondCounterHiRes() - openStart)) + " ms after the editor was created");
    if (shownAfter < 0)
        return 1;
    // Let the editor's start-up window pass before touching a knob: for 90 of its ticks
    // after asking for the page it re-pushes every value into the page (ticks 4 to 30) and
    // re-injects its hook and style scripts. A drag inside that window fights those pushes
    // and the page reports it late, in one go, up to a second and more after the mouse is
    // released. That is fatal for LV2, where the host learns a plug-in's own change only
    // from the output of the next run() and so would miss it. Under LV2 the plug-in's
    // timer is served by the host's 60 Hz UI idle, so its 33 ms ticks stretch to about
    // 40 ms and the window lasts about 4 s from the request, longer on a busy machine.
    host.run (6000);

    // A knob drag with real mouse input must reach the host's own parameter.
    const auto before = inputGain->getValue();
    drag (host, host.editorOnScreen().getPosition() + inputGainKnob, { 0, -40 });
    host.runWithoutAudio (500);
    std::cout << "     host value after the drag, with no audio block run yet: " << inputGain->getCurrentValueAsText()
              << (inputGain->getValue() != before ? " (changed)" : " (unchanged)") << std::endl;
    host.run (300);
    check (std::abs (inputGain->getValue() - before) > 0.01f,
           "the drag changed the host's Input Gain: " + String (before, 3) + " -> " + String (inputGain->getValue(), 3)
               + " (" + inputGain->getCurrentValueAsText() + ")");

    // Audio through the plug-in moves the meters.
    const auto meterArea = inputMeter + host.editorOnScreen().getPosition();
    host.setLevelDb (-120.0f);
    host.run (1500);
    const auto quiet = screen.grab (meterArea);
    host.setLevelDb (-6.0f);
    host.run (1500);
    const auto loud = screen.grab (meterArea);
    const auto moved = meanDifference (quiet, loud);
    check (moved > 0.01, "playing audio moves the input meter's needle (mean change " + String (moved, 4) + ")");

    saveScreenshot (screen.grab (host.editorOnScreen()), screenshotPath);

    const auto family = helperFamily();
    check (! family.empty(), "the web view runs in " + String ((int) family.size()) + " helper processes");
    host.closeEditor();
    check (host.runUntil ([&] { return ! anyAlive (family); }, 5000) >= 0, "closing the editor leaves no helper process");

    // Open and close again and again.
    Array<double> times;
    for (int round = 0; round < rounds; ++round)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        host.openEditor();
        const auto shown = host.runUntil (pageShown, 20000);
        times.add (shown < 0 ? -1.0 : juce::Time::getMillisecondCounterHiRes() - start);
        const auto open = helperFamily();
        host.closeEditor();
        const auto gone = host.runUntil ([&] { return ! anyAlive (open); }, 5000) >= 0;
        if (shown < 0 || ! gone)
            check (false, "round " + String (round + 1) + ": page " + (shown < 0 ? "never shown" : "shown") + ", helpers " + (gone ? "gone" : "left behind"));
    }
    StringArray timesText;
    for (auto t : times)
        timesText.add (String (roundToInt (t)));
    check (! times.contains (-1.0), String (rounds) + " more open/close rounds, page shown after (ms): " + timesText.joinIntoString (" "));
    check (helperFamily().empty(), "no helper process is left at the end");

    std::cout << "     (" << xErrors << " X errors ignored)" << std::endl;
    return failed ? 1 : 0;
}
