// A small plug-in host for the editor's end-to-end check under X: loads the built VST3 or
// LV2 from disk, opens the editor, waits for the page, drives it with real mouse and key
// input (xdotool) and reads the page back from the screen: gestures, host values on the
// page, the keyboard, covering windows, a hidden window, and opening and closing the
// editor again and again, checking that no helper process is left behind. With --fallback
// it loads a bundle whose web view helper has been taken away and checks the editor's
// native stand-in.
// With "bench" as the fourth argument it only times opening and closing instead.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#undef KeyPress // the framework's class, not the X event

#include <algorithm>
#include <csignal>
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
const Point<int> thresholdKnob { 401, 256 };
const Point<int> osLiveHead { 97, 468 }, osLiveEightTimes { 97, 412 };
const Point<int> assistButton { 497, 464 };
const Point<int> outputGainReadout { 832, 283 };
const Point<int> presetHead { 320, 33 }, presetDrumBusGlue { 300, 133 };
const Point<int> slotA { 433, 33 }, slotB { 458, 33 };
const Rectangle<int> inputMeter { 64, 80, 256, 128 };
// The native stand-in's first control row (Input Gain): its slider's track.
const Point<int> fallbackInputGainSlider { 200, 143 };
const Rectangle<int> assistArea { 437, 444, 120, 40 };
// SIZE's 125 button at 100 %, and its 100 button at 125 %.
const Point<int> size125At100 { 786, 32 }, size100At125 { 945, 40 };

/** Every control's place, to see each of them show a new value. */
const std::pair<const char*, Rectangle<int>> controls[] = {
    { "INPUT GAIN", { 128, 224, 128, 128 } }, { "OUTPUT GAIN", { 768, 224, 128, 128 } },
    { "THRESH", { 369, 224, 64, 64 } },       { "ATTACK", { 443, 224, 64, 64 } },
    { "RELEASE", { 517, 224, 64, 64 } },      { "HP FILTER", { 591, 224, 64, 64 } },
    { "RATIO", { 354, 306, 317, 35 } },       { "OS LIVE", { 65, 451, 64, 34 } },
    { "OS RENDER", { 135, 451, 64, 34 } },    { "GLOBAL", { 205, 461, 59, 12 } },
    { "0 VU REF", { 895, 451, 64, 34 } },     { "MIX", { 607, 440, 48, 48 } },
};
const Rectangle<int> osHeads { 65, 451, 134, 34 };

bool failed = false;

void check (bool ok, const String& what)
{
    std::cout << (ok ? "ok   " : "FAIL ") << what << std::endl;
    failed = failed || ! ok;
}

// Like most hosts, count X errors and carry on instead of exiting. (Without a window
// manager the framework asks for properties under atoms no one has made: BadAtom.)
int xErrors = 0;
// Calls on a window that is gone, which a host that exits on X errors would not survive.
int badWindowErrors = 0;

int countXError (Display*, XErrorEvent* error)
{
    ++xErrors;
    if (error->error_code == BadWindow)
        ++badWindowErrors;
    return 0;
}

/** Reads the screen through X, independent of any toolkit in this process. */
class ScreenReader
{
public:
    ScreenReader() : display (XOpenDisplay (nullptr)) { XSetErrorHandler (countXError); }
    ~ScreenReader()
    {
        if (display == nullptr)
            return;
        dropShared();
        XCloseDisplay (display);
    }

    Image grab (Rectangle<int> area) const
    {
        Image image (Image::RGB, area.getWidth(), area.getHeight(), true);
        auto* shared = sharedImage (area);
        auto* x = shared != nullptr ? shared
                                    : XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                                 (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
        if (x == nullptr)
            return image;

        const Image::BitmapData pixels (image, Image::BitmapData::writeOnly);
        for (int py = 0; py < area.getHeight(); ++py)
        {
            auto* out = pixels.getLinePointer (py);
            const auto* in = reinterpret_cast<const uint32*> (x->data + py * x->bytes_per_line);
            for (int px = 0; px < area.getWidth(); ++px)
            {
                const auto p = x->bits_per_pixel == 32 ? in[px] : (uint32) XGetPixel (x, px, py);
                reinterpret_cast<PixelRGB*> (out + px * pixels.pixelStride)->setARGB (0xff, (uint8) (p >> 16), (uint8) (p >> 8), (uint8) p);
            }
        }
        if (shared == nullptr)
            XDestroyImage (x);
        return image;
    }

    /** Hides or shows a window as a host does with its plug-in window, behind the toolkit's back. */
    void setMapped (unsigned long window, bool mapped) const
    {
        if (mapped)
            XMapWindow (display, (Window) window);
        else
            XUnmapWindow (display, (Window) window);
        XFlush (display);
    }

private:
    Display* display;
    // The last area's shared image, kept for the next grab of the same size.
    mutable XImage* shared = nullptr;
    mutable XShmSegmentInfo segment {};

    /** The area through shared memory: the benchmark grabs the editor every few
        milliseconds, and copying it through the X connection would take the server and
        the processors the time being measured. Nothing when the server cannot share. */
    XImage* sharedImage (Rectangle<int> area) const
    {
        if (shared != nullptr && (shared->width != area.getWidth() || shared->height != area.getHeight()))
            dropShared();
        if (shared == nullptr && XShmQueryExtension (display))
            shared = makeShared (area.getWidth(), area.getHeight());
        if (shared == nullptr)
            return nullptr;
        if (XShmGetImage (display, DefaultRootWindow (display), shared, area.getX(), area.getY(), AllPlanes))
            return shared;
        dropShared();
        return nullptr;
    }

    XImage* makeShared (int width, int height) const
    {
        segment = {};
        auto* x = XShmCreateImage (display, DefaultVisual (display, DefaultScreen (display)),
                                   (unsigned) DefaultDepth (display, DefaultScreen (display)), ZPixmap, nullptr, &segment,
                                   (unsigned) width, (unsigned) height);
        if (x == nullptr)
            return nullptr;
        segment.shmid = shmget (IPC_PRIVATE, (size_t) (x->bytes_per_line * x->height), IPC_CREAT | 0600);
        auto* memory = segment.shmid < 0 ? (void*) -1 : shmat (segment.shmid, nullptr, 0);
        if (segment.shmid >= 0)
            shmctl (segment.shmid, IPC_RMID, nullptr); // freed once both sides let go
        if (memory == (void*) -1)
        {
            XDestroyImage (x);
            return nullptr;
        }
        segment.shmaddr = x->data = static_cast<char*> (memory);
        segment.readOnly = False;
        if (! XShmAttach (display, &segment))
        {
            shmdt (memory);
            x->data = nullptr;
            XDestroyImage (x);
            return nullptr;
        }
        return x;
    }

    void dropShared() const
    {
        if (shared == nullptr)
            return;
        XShmDetach (display, &segment);
        shmdt (segment.shmaddr);
        shared->data = nullptr;
        XDestroyImage (shared);
        shared = nullptr;
    }
};

/** The share of the pixels on a grid of the given step that pass the test. */
template <typename Test>
double shareOf (const Image& image, int step, Test&& test)
{
    const Image::BitmapData pixels (image, Image::BitmapData::readOnly);
    int passed = 0, seen = 0;
    for (int y = 0; y < image.getHeight(); y += step)
        for (int x = 0; x < image.getWidth(); x += step, ++seen)
            passed += test (pixels.getPixelColour (x, y)) ? 1 : 0;
    return seen > 0 ? passed / (double) seen : 0.0;
}

/** The share of pixels that are clearly not black: the surface is dark grey, never black. */
double paintedShare (const Image& image)
{
    return shareOf (image, 4, [] (Colour c) { return c.getBrightness() > 0.08f; });
}

/** The share of the page's pink (readouts, logotype, lit ratio button): only the page draws it. */
double pinkShare (const Image& image)
{
    return shareOf (image, 2, [] (Colour c) { return c.getRed() > 180 && c.getRed() - c.getGreen() > 60 && c.getBlue() > 90; });
}

/** The share of white or near-white pixels: the page has none. */
double whiteShare (const Image& image)
{
    return shareOf (image, 1, [] (Colour c) { return c.getBrightness() > 0.97f && c.getSaturation() < 0.05f; });
}

double meanDifference (const Image& a, const Image& b)
{
    const Image::BitmapData first (a, Image::BitmapData::readOnly), second (b, Image::BitmapData::readOnly);
    double sum = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            sum += std::abs (first.getPixelColour (x, y).getBrightness() - second.getPixelColour (x, y).getBrightness());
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

// The web view helper itself (not its WebKit processes), killed outright.
void killHelper()
{
    for (const auto& p : allProcesses())
        if (p.parent == (int) getpid() && p.name == "kelvane-webview")
            kill (p.pid, SIGKILL);
}

bool anyAlive (const std::set<int>& pids)
{
    for (auto pid : pids)
        if (File ("/proc/" + String (pid)).exists() && ! File ("/proc/" + String (pid) + "/stat").loadFileAsString().contains (") Z"))
            return true;
    return false;
}

/** The host's window: it counts the Space presses that reach it. */
struct HostWindow : public Component
{
    int spaces = 0;

    HostWindow() { setWantsKeyboardFocus (true); }

    // Like a real host, the window follows its editor's size (an LV2 UI may settle on
    // its size after it was made).
    void childBoundsChanged (Component* child) override
    {
        if (child->getWidth() > 0 && child->getHeight() > 0)
            setSize (child->getWidth(), child->getHeight());
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        spaces += key == juce::KeyPress::spaceKey ? 1 : 0;
        return true;
    }
};

/** The host's record of change gestures: "begin Name" / "end Name" in order. */
struct GestureEar : public AudioProcessorListener
{
    StringArray events;

    void audioProcessorParameterChanged (AudioProcessor*, int, float) override {}
    void audioProcessorChanged (AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (AudioProcessor* p, int index) override
    {
        events.add ("begin " + p->getParameters()[index]->getName (100));
    }
    void audioProcessorParameterChangeGestureEnd (AudioProcessor* p, int index) override
    {
        events.add ("end " + p->getParameters()[index]->getName (100));
    }

    /** Whether the gestures since the last take are whole pairs, one or more, on exactly these parameters. */
    bool takePairsOn (const StringArray& names)
    {
        std::map<String, int> open;
        std::set<String> seen;
        bool ok = ! events.isEmpty();
        for (const auto& e : events)
        {
            const auto name = e.fromFirstOccurrenceOf (" ", false, false);
            seen.insert (name);
            if (e.startsWith ("begin "))
                ok = ok && open[name]++ == 0;
            else
                ok = ok && --open[name] == 0;
        }
        for (const auto& [name, count] : open)
            ok = ok && count == 0;
        ok = ok && seen == std::set<String> (names.begin(), names.end());
        std::cout << "     gestures: " << events.joinIntoString (", ") << std::endl;
        events.clear();
        return ok;
    }
};

/** The host side: the plug-in, its audio and its window. */
class Host
{
public:
    explicit Host (std::unique_ptr<AudioPluginInstance> p) : plugin (std::move (p))
    {
        plugin->enableAllBuses();
        plugin->prepareToPlay (sampleRate, blockSize);
        plugin->addListener (&gestures);
        // Every enabled bus has its channels: the side chain's stay silent.
        buffer.setSize (std::max ({ 2, plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels() }), blockSize);
        buffer.clear();
    }

    ~Host()
    {
        closeEditor();
        plugin->removeListener (&gestures);
        plugin->releaseResources();
    }

    GestureEar gestures;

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
        window = std::make_unique<HostWindow>();
        editor.reset (plugin->createEditorIfNeeded());
        window->addAndMakeVisible (*editor);
        window->setBounds (editor->getLocalBounds());
        window->addToDesktop (0);
        window->setVisible (true);
        window->grabKeyboardFocus();
    }

    HostWindow& hostWindow() { return *window; }
    unsigned long nativeWindow() const { return (unsigned long) (pointer_sized_uint) window->getPeer()->getNativeHandle(); }
    AudioPluginInstance& instance() { return *plugin; }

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
    std::unique_ptr<HostWindow> window;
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

/** Runs xdotool with these arguments while the host runs its message loop. */
void xdotool (Host& host, StringArray arguments, bool withAudio = false)
{
    arguments.insert (0, "xdotool");
    ChildProcess child;
    child.start (arguments);
    while (child.isRunning())
        host.runLoop (10, withAudio);
}

/** Drags from a point by a distance with real mouse input while the host runs its message loop. */
void drag (Host& host, Point<int> from, Point<int> by)
{
    constexpr int steps = 10;
    StringArray command { "mousemove", String (from.x), String (from.y), "mousedown", "1" };
    for (int step = 1; step <= steps; ++step)
    {
        const auto at = from + by * step / steps;
        command.addArray ({ "mousemove", String (at.x), String (at.y), "sleep", "0.01" });
    }
    command.addArray ({ "mouseup", "1" });
    xdotool (host, command);
}

void click (Host& host, Point<int> at, int clicks = 1)
{
    xdotool (host, { "mousemove", String (at.x), String (at.y), "click", "--repeat", String (clicks), "--delay", "80", "1" });
}

/** A helper's process: its CPU time so far in clock ticks. */
long cpuTicks (int pid)
{
    const auto stat = File ("/proc/" + String (pid) + "/stat").loadFileAsString();
    const auto fields = StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
    return fields.size() > 12 ? fields[11].getLargeIntValue() + fields[12].getLargeIntValue() : 0;
}

int webProcess()
{
    const auto family = helperFamily();
    for (const auto& p : allProcesses())
        if (family.count (p.pid) != 0 && p.name.startsWith ("WebKitWebProces"))
            return p.pid;
    return -1;
}

int scriptsEvaluated (const File& counter) { return counter.loadFileAsString().getIntValue(); }

/** The share of a core a process used while the given work ran. */
double coreShareWhile (int pid, const std::function<void()>& work)
{
    const auto ticksBefore = cpuTicks (pid);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    work();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return (double) (cpuTicks (pid) - ticksBefore) / (double) sysconf (_SC_CLK_TCK) / seconds;
}

/** The least share of a core the web process used in any 2 s window while the host played,
    watched for up to 16 s: a page that has settled shows it within a window or two, while
    one that keeps drawing never does. */
double quietestWebShare (Host& host)
{
    constexpr int windowMs = 2000, windows = 8;
    double quietest = 1.0;
    for (int window = 0; window < windows && quietest >= 0.02; ++window)
    {
        const auto web = webProcess();
        if (web <= 0)
            host.run (windowMs);
        else
            quietest = std::min (quietest, coreShareWhile (web, [&] { host.run (windowMs); }));
    }
    return quietest;
}

/** Opens and closes the editor rounds times, printing the time to the page's full paint
    (its pink parts drawn as in a settled page), the time to close and the processes left.
    The first open comes pauseMs after the plug-in was prepared, as a user opens the
    editor of a plug-in inserted a moment before (0: at once). */
int benchmark (Host& host, ScreenReader& screen, int rounds, int pauseMs)
{
    host.runWithoutAudio (pauseMs);
    Array<double> paints, closes;
    double settledPink = 0.0;
    for (int round = 0; round < rounds; ++round)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        host.openEditor();
        std::vector<std::pair<double, double>> seen; // time, pink share
        while (juce::Time::getMillisecondCounterHiRes() - start < (round == 0 ? 15000 : 2000))
        {
            MessageManager::getInstance()->runDispatchLoopUntil (5);
            seen.emplace_back (juce::Time::getMillisecondCounterHiRes() - start, pinkShare (screen.grab (host.editorOnScreen())));
        }
        if (round == 0)
            settledPink = seen.back().second;
        double painted = -1.0;
        for (const auto& [t, pink] : seen)
            if (pink >= 0.95 * settledPink && pink > 0.0)
            {
                painted = t;
                break;
            }
        paints.add (painted);

        const auto closeStart = juce::Time::getMillisecondCounterHiRes();
        host.closeEditor();
        closes.add (juce::Time::getMillisecondCounterHiRes() - closeStart);
        host.runWithoutAudio (300);
        std::cout << "round " << round + 1 << ": page painted after " << roundToInt (painted) << " ms, closed in "
                  << String (closes.getLast(), 1) << " ms, helper processes left: " << helperFamily().size() << std::endl;
    }
    auto rest = paints;
    rest.remove (0);
    rest.sort();
    auto closing = closes;
    closing.sort();
    std::cout << "first paint " << roundToInt (paints[0]) << " ms (opened " << pauseMs << " ms after preparing); median of the other " << rest.size() << ": "
              << roundToInt (rest[rest.size() / 2]) << " ms; median close " << String (closing[closing.size() / 2], 1)
              << " ms, longest " << String (closing.getLast(), 1) << " ms" << std::endl;
    return 0;
}

/** The image of each control's place on the editor. */
std::vector<Image> grabControls (ScreenReader& screen, Host& host)
{
    std::vector<Image> images;
    for (const auto& [name, area] : controls)
        images.push_back (screen.grab (area + host.editorOnScreen().getPosition()));
    return images;
}

void setParameter (AudioProcessorParameter* p, float normalised)
{
    p->beginChangeGesture();
    p->setValueNotifyingHost (normalised);
    p->endChangeGesture();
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
        std::cerr << "usage: kelvane_editor_host VST3|LV2 <plug-in bundle> <screenshot.png> [open/close rounds | bench [rounds [pause ms]] | --fallback]\n"
                     "       kelvane_editor_host --saved-value <the Standalone's Kelvane.settings> <parameter id>\n";
        return 2;
    }

    const String format (argv[1]), bundle (argv[2]), screenshotPath (argv[3]);
    const bool fallback = argc > 4 && String (argv[4]) == "--fallback";
    const bool bench = argc > 4 && String (argv[4]) == "bench";
    const int rounds = bench ? (argc > 5 ? String (argv[5]).getIntValue() : 20)
                             : (argc > 4 && ! fallback ? String (argv[4]).getIntValue() : 10);
    const File scriptCounter (File::getSpecialLocation (File::tempDirectory).getNonexistentChildFile ("kelvane-scripts", ".txt"));
    setenv ("KELVANE_WEBVIEW_SCRIPT_COUNT", scriptCounter.getFullPathName().toRawUTF8(), 1);
    const struct Remover
    {
        const File file;
        ~Remover() { file.deleteFile(); }
    } removeCounterAtTheEnd { scriptCounter };

    const ScopedJuceInitialiser_GUI gui;
    ScreenReader screen;
    std::cout << "== " << format << ": " << bundle << std::endl;

    std::unique_ptr<AudioPluginFormat> pluginFormat;
    auto instance = load (format, bundle, pluginFormat);
    check (instance != nullptr, "the plug-in loads");
    if (instance == nullptr)
        return 1;

    auto host = std::make_unique<Host> (std::move (instance));
    if (bench)
        return benchmark (*host, screen, rounds, argc > 6 ? String (argv[6]).getIntValue() : 0);

    auto* inputGain = host->parameterNamed ("Input Gain");
    auto* outputGain = host->parameterNamed ("Output Gain");
    check (inputGain != nullptr && outputGain != nullptr, "the host sees the gain parameters among " + host->parameterNames());
    if (inputGain == nullptr || outputGain == nullptr)
        return 1;
    if (fallback)
        return checkFallback (*host, screen, *inputGain, screenshotPath);

    const auto pageShown = [&] { return pinkShare (screen.grab (host->editorOnScreen())) > 0.002; };
    const auto at = [&] (Point<int> p) { return host->editorOnScreen().getPosition() + p; };
    const auto grab = [&] (Rectangle<int> area) { return screen.grab (area + host->editorOnScreen().getPosition()); };

    // A plug-in prepared to play live on a desktop starts its web view helper before any
    // editor asks for it.
    check (host->runUntil ([] { return ! helperFamily().empty(); }, 10000) >= 0,
           "the web view helper starts once the plug-in is prepared, before any editor");
    const auto aheadShare = quietestWebShare (*host);
    check (aheadShare < 0.02, "the page loaded ahead rests while it waits: its web process used " + String (aheadShare * 100.0, 2) + " % of a core");

    // Open: time from asking for the editor to a painted surface.
    const auto openStart = juce::Time::getMillisecondCounterHiRes();
    host->openEditor();
    const auto shownAfter = host->runUntil (pageShown, 20000);
    check (shownAfter >= 0, "the page shows, " + String (roundToInt (juce::Time::getMillisecondCounterHiRes() - openStart)) + " ms after the editor was created");
    if (shownAfter < 0)
        return 1;

    // Host automation well after the opening reaches the page.
    host->run (5000);
    const auto outputBefore = grab (controls[1].second);
    outputGain->setValueNotifyingHost (0.75f); // +12 dB
    host->run (300);
    check (meanDifference (outputBefore, grab (controls[1].second)) > 0.01, "automation 5 s after opening moves OUTPUT GAIN on the page");
    host->gestures.events.clear();

    // A knob drag with real mouse input must reach the host's own parameter, as one gesture.
    const auto before = inputGain->getValue();
    drag (*host, at (inputGainKnob), { 0, -40 });
    host->runWithoutAudio (500);
    std::cout << "     host value after the drag, with no audio block run yet: " << inputGain->getCurrentValueAsText()
              << (inputGain->getValue() != before ? " (changed)" : " (unchanged)") << std::endl;
    host->run (300);
    check (std::abs (inputGain->getValue() - before) > 0.01f,
           "the drag changed the host's Input Gain: " + String (before, 3) + " -> " + String (inputGain->getValue(), 3)
               + " (" + inputGain->getCurrentValueAsText() + ")");
    // An LV2 UI passes its gestures to the host as touch on the control ports.
    const auto checkGestures = [&] (const StringArray& names, const String& what)
    {
        check (host->gestures.takePairsOn (names), what);
        host->gestures.events.clear();
    };
    checkGestures ({ "Input Gain" }, "the drag reached the host as begin/end pairs on Input Gain");

    click (*host, at (thresholdKnob), 2);
    host->run (300);
    checkGestures ({ "Threshold" }, "a double-click reset reached the host as begin/end pairs on Threshold");

    click (*host, at (osLiveHead));
    host->run (200);
    click (*host, at (osLiveEightTimes));
    host->run (300);
    checkGestures ({ "Oversampling (Live)" }, "a menu pick reached the host as one begin/end pair");

    // A preset picked in the header, and A/B: the processor moves the values, one gesture
    // on each parameter that changes.
    click (*host, at (presetHead));
    host->run (200);
    click (*host, at (presetDrumBusGlue));
    host->run (300);
    // A VST3's program list is a parameter of its own, which follows the pick.
    StringArray presetMoves { "Input Gain", "Output Gain", "Threshold", "Attack", "Release Auto", "SC HP Filter", "Ratio" };
    if (host->parameterNamed ("Program") != nullptr)
        presetMoves.add ("Program");
    checkGestures (presetMoves, "a preset picked on the page reached the host as a begin/end pair on each parameter it moves: "
                                    + host->gestures.events.joinIntoString (", "));
    auto* threshold = host->parameterNamed ("Threshold");
    const auto thresholdText = [&] { return threshold == nullptr ? String ("none") : threshold->getCurrentValueAsText(); };
    check (thresholdText().getFloatValue() == -16.0f, "the preset's threshold reached the host: " + thresholdText());
    click (*host, at (slotB));
    host->run (300);
    check (host->gestures.events.isEmpty(), "switching to a new B (a copy of A) moved nothing");
    click (*host, at (thresholdKnob), 2);
    host->run (300);
    host->gestures.events.clear();
    click (*host, at (slotA));
    host->run (300);
    checkGestures ({ "Threshold" }, "switching back to A reached the host as a begin/end pair on Threshold");
    check (thresholdText().getFloatValue() == -16.0f, "A's threshold is back: " + thresholdText());

    // Audio through the plug-in moves the meters.
    const auto meterArea = inputMeter + host->editorOnScreen().getPosition();
    host->setLevelDb (-120.0f);
    host->run (1500);
    const auto quiet = screen.grab (meterArea);
    host->setLevelDb (-6.0f);
    host->run (1500);
    const auto loud = screen.grab (meterArea);
    const auto moved = meanDifference (quiet, loud);
    check (moved > 0.01, "playing audio moves the input meter's needle (mean change " + String (moved, 4) + ")");

    // An ASSIST pass: its glide is one gesture per assisted knob.
    host->setLevelDb (-12.0f);
    host->gestures.events.clear();
    click (*host, at (assistButton));
    host->run (16000); // ten seconds of listening, the glide and its flash
    checkGestures ({ "Input Gain", "Threshold", "Output Gain" }, "the ASSIST glide reached the host as begin/end pairs on its three knobs");

    // Space over the editor, with the ASSIST button just clicked, belongs to the host;
    // ASSIST stays as it is.
    const auto assistBefore = grab (assistArea);
    const auto spacesBefore = host->hostWindow().spaces;
    xdotool (*host, { "mousemove", String (at (assistButton).x), String (at (assistButton).y), "key", "space" }, true);
    host->run (1000);
    check (host->hostWindow().spaces > spacesBefore, "Space pressed over the editor reached the host window");
    check (meanDifference (assistBefore, grab (assistArea)) < 0.002 && host->gestures.events.isEmpty(), "ASSIST stayed idle");

    // A typed value: the field a click on a readout opens has the keyboard while it is
    // open, Space included, and gives it back on Enter.
    const auto spacesBeforeTyping = host->hostWindow().spaces;
    click (*host, at (outputGainReadout));
    host->run (500);
    host->gestures.events.clear(); // the click itself is a touch
    xdotool (*host, { "type", "--delay", "60", " -3" }, true);
    xdotool (*host, { "key", "Return" }, true);
    host->run (500);
    check (std::abs (outputGain->getCurrentValueAsText().getFloatValue() + 3.0f) < 0.05f,
           "a value typed into OUTPUT GAIN's field reached the host: " + outputGain->getCurrentValueAsText());
    check (host->hostWindow().spaces == spacesBeforeTyping, "keys typed into the field stayed in it");
    checkGestures ({ "Output Gain" }, "the typed value reached the host as a begin/end pair");
    xdotool (*host, { "key", "space" }, true);
    host->run (500);
    check (host->hostWindow().spaces > spacesBeforeTyping, "after Enter, Space over the editor reaches the host again");

    // A state load shows every value, the oversampling menus included.
    MemoryBlock original, changed;
    host->instance().getStateInformation (original);
    // Every parameter but the VST3's program list, whose choice would set the parameters a
    // factory preset names back to its values.
    for (auto* p : host->instance().getParameters())
        if (p->getName (64) != "Program")
            setParameter (p, p->getValue() < 0.5f ? 1.0f : 0.0f);
    host->run (300); // an LV2 host hands its parameter values to the plug-in with the next block
    host->instance().getStateInformation (changed);
    // Each load is awaited until the page shows it on INPUT GAIN, then given time to settle.
    const auto load = [&] (const MemoryBlock& state)
    {
        const auto before = grab (controls[0].second);
        host->instance().setStateInformation (state.getData(), (int) state.getSize());
        host->runUntil ([&] { return meanDifference (before, grab (controls[0].second)) > 0.01; }, 5000);
        host->run (500);
        return grabControls (screen, *host);
    };
    host->run (500);
    const auto shownOriginal = load (original);
    const auto shownChanged = load (changed);
    StringArray unchanged;
    for (size_t i = 0; i < shownChanged.size(); ++i)
        if (meanDifference (shownOriginal[i], shownChanged[i]) < 0.002)
            unchanged.add (controls[i].first);
    check (unchanged.isEmpty(), "a state load shows on every control" + (unchanged.isEmpty() ? String() : ", not on " + unchanged.joinIntoString (", ")));

    // A window over the editor leaves nothing of itself behind.
    {
        Component cover;
        cover.setOpaque (true);
        cover.setBounds (host->editorOnScreen().reduced (100));
        cover.addToDesktop (ComponentPeer::windowIsTemporary);
        cover.setVisible (true);
        host->run (800);
    }
    host->run (500);
    const auto uncovered = grab ({ 0, 0, 1024, 512 });
    check (whiteShare (uncovered) < 0.0005, "no white area after a covering window went (white share " + String (whiteShare (uncovered), 5) + ")");

    saveScreenshot (grab ({ 0, 0, 1024, 512 }), screenshotPath);

    // A larger size picked on the page grows the window, and what it grows into shows the
    // page or its colour from the first moment: never an empty, black area. (The
    // framework's LV2 host paints its own black frame until the UI's window follows.)
    if (format == "VST3")
    {
        const auto small = host->editorOnScreen();
        click (*host, at (size125At100));
        double leastPainted = 1.0;
        int looks = 0;
        const auto grown = host->runUntil ([&] {
            const auto now = host->editorOnScreen();
            if (now.getWidth() <= small.getWidth())
                return false;
            const Rectangle<int> grownInto (small.getRight(), now.getY(), now.getRight() - small.getRight(), now.getHeight());
            leastPainted = std::min (leastPainted, paintedShare (screen.grab (grownInto)));
            return ++looks >= 25;
        }, 5000);
        check (grown >= 0 && leastPainted > 0.9, "SIZE 125 grows the editor, and the area it grows into is painted at every look ("
                                                    + String (looks) + " looks, least painted share " + String (leastPainted, 3) + ")");
        click (*host, at (size100At125));
        host->runUntil ([&] { return host->editorOnScreen().getWidth() == small.getWidth(); }, 5000);
        host->run (1000);
    }

    // Hidden by the host: nothing reaches the page and the web process idles; shown
    // again, the meters and a value changed meanwhile are on the page at once.
    if (format == "VST3")
    {
        const auto web = webProcess();
        const auto inputBefore = grab (controls[0].second);
        host->setLevelDb (-6.0f);
        host->run (1000);
        const auto metersBefore = grab (inputMeter);
        screen.setMapped (host->nativeWindow(), false);
        host->run (300);
        const auto scriptsBefore = scriptsEvaluated (scriptCounter);
        const auto cpuShare = coreShareWhile (web, [&]
        {
            host->setLevelDb (-40.0f);
            host->run (5000);
            setParameter (inputGain, 0.9f);
            host->run (5000);
        });
        const auto scriptsWhileHidden = scriptsEvaluated (scriptCounter) - scriptsBefore;
        check (scriptsWhileHidden == 0, "no script reached the hidden page in 10 s (" + String (scriptsWhileHidden) + ")");
        check (web > 0 && cpuShare < 0.02, "the web process used " + String (cpuShare * 100.0, 2) + " % of a core while hidden");

        screen.setMapped (host->nativeWindow(), true);
        const auto shownStart = juce::Time::getMillisecondCounterHiRes();
        const auto metersMoved = host->runUntil ([&] { return meanDifference (metersBefore, grab (inputMeter)) > 0.01; }, 3000);
        check (metersMoved >= 0, "shown again, the meters moved after " + String (roundToInt (juce::Time::getMillisecondCounterHiRes() - shownStart)) + " ms");
        check (meanDifference (inputBefore, grab (controls[0].second)) > 0.01, "the Input Gain set while hidden is on the page");
    }

    // A helper that dies with the editor open is started again, and the page comes back.
    // A host's own X error handler may end the process on any error (GTK's does), so the
    // plug-in must make no call on the dead helper's window.
    {
        const auto before = helperFamily();
        const auto badWindowsBefore = badWindowErrors;
        killHelper();
        const auto back = host->runUntil ([&] {
            const auto now = helperFamily();
            return ! now.empty() && std::none_of (now.begin(), now.end(), [&] (int pid) { return before.count (pid) != 0; })
                   && pageShown();
        }, 20000);
        host->run (500);
        check (back >= 0, "a helper killed with the editor open is started again and the page shows, after "
                              + String (roundToInt (back)) + " ms");
        check (badWindowErrors == badWindowsBefore, "the plug-in made no call on the dead helper's window ("
                                                        + String (badWindowErrors - badWindowsBefore) + " BadWindow errors)");
    }

    // Reopening shows the stored oversampling choices. (With GLOBAL on, a new editor
    // takes the choices shared by every instance instead.)
    setParameter (host->parameterNamed ("Oversampling Global"), 0.0f);
    host->run (500);
    const auto osShown = grab (osHeads);
    const auto family = helperFamily();
    check (! family.empty(), "the web view runs in " + String ((int) family.size()) + " helper processes");
    host->closeEditor();
    const auto keptShare = quietestWebShare (*host);
    check (keptShare < 0.02, "a closed editor's page, kept for the next one, rests: its web process used " + String (keptShare * 100.0, 2) + " % of a core");
    host->openEditor();
    host->runUntil (pageShown, 20000);
    host->run (500);
    check (meanDifference (osShown, grab (osHeads)) < 0.002, "reopened, the editor shows the stored oversampling choices");

    // Open and close again and again: the one helper serves every editor.
    Array<double> times;
    for (int round = 0; round < rounds; ++round)
    {
        host->closeEditor();
        host->runWithoutAudio (200);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        host->openEditor();
        const auto shown = host->runUntil (pageShown, 20000);
        times.add (shown < 0 ? -1.0 : juce::Time::getMillisecondCounterHiRes() - start);
        // The framework's own embedding of a plug-in window answers X events later on the
        // message loop and does not survive being closed before it has; a user never
        // closes that fast.
        host->runWithoutAudio (300);
        if (shown < 0 || helperFamily().size() > family.size())
            check (false, "round " + String (round + 1) + ": page " + (shown < 0 ? "never shown" : "shown") + ", helper processes "
                              + String ((int) helperFamily().size()));
    }
    StringArray timesText;
    for (auto t : times)
        timesText.add (String (roundToInt (t)));
    check (! times.contains (-1.0), String (rounds) + " more open/close rounds, page shown after (ms): " + timesText.joinIntoString (" "));

    // The last instance gone, its helper goes too.
    host.reset();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (anyAlive (family) && juce::Time::getMillisecondCounterHiRes() - start < 5000)
        Thread::sleep (20);
    check (! anyAlive (family), "no helper process is left once the plug-in instance is gone");
    scriptCounter.deleteFile();

    std::cout << "     (" << xErrors << " X errors ignored)" << std::endl;
    return failed ? 1 : 0;
}
