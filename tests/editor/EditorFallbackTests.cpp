#include "editor/WebUiEditor.h"
#include "PluginProcessor.h"
#include "webview/HelperWebView.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace juce
{
// The framework's message loop step (its modal loops are off in the plug-in build).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Frames the fake helpers write to their socket: a 4-byte little-endian length, the type
// 'W' (window up), the 4-byte number of the rig's only view (1) and the window id "0",
// which the view does not embed.
constexpr const char* windowUpFrame = R"(printf '\006\000\000\000W\001\000\000\0000' >&3)";
// Long enough for any helper run; the tests wait on events, never on time.
constexpr double safetyTimeoutMs = 20000.0;

/** A folder with fake helper programs; each run writes its pid to a runs file. */
struct FakeHelpers
{
    const juce::TemporaryFile folderName;
    const juce::File folder = folderName.getFile();
    const juce::File runs = folder.getChildFile ("runs");

    FakeHelpers() { folder.createDirectory(); }
    ~FakeHelpers() { folder.deleteRecursively(); }

    juce::File make (const juce::String& name, const juce::String& body) const
    {
        const auto program = folder.getChildFile (name);
        program.replaceWithText ("#!/bin/sh\necho $$ >> '" + runs.getFullPathName() + "'\n" + body + "\n", false, false,
                                 "\n");
        program.setExecutePermission (true);
        return program;
    }

    juce::StringArray pids() const
    {
        auto lines = juce::StringArray::fromLines (runs.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }
};

/** Runs the message loop until done() or the safety timeout. */
bool pumpUntil (const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + safetyTimeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
    return true;
}

/** Runs the message loop and the editor's timer for a while, as a host would. */
void keepRunning (WebUiEditor& editor, int ticks)
{
    for (int i = 0; i < ticks; ++i)
    {
        editor.timerCallback();
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        juce::Thread::sleep (1);
    }
}

/** The command lines of this process's children, running or not yet reaped. */
juce::StringArray children()
{
    juce::StringArray found;
    for (const auto& task :
         juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        for (const auto& pid :
             juce::StringArray::fromTokens (task.getFile().getChildFile ("children").loadFileAsString(), false))
            if (pid.isNotEmpty())
                found.add (pid + ": " +
                           juce::File ("/proc/" + pid + "/cmdline").loadFileAsString().replaceCharacter ('\0', ' '));
    return found;
}

/** An editor on a helper program of the test's own, shared as a host process's
    processors share theirs: the helper lives as long as the rig. */
struct FallbackRig
{
    VcaProcessor processor;
    std::shared_ptr<sv::SharedHelper> helper;
    std::unique_ptr<WebUiEditor> editor;

    explicit FallbackRig (const juce::File& program) : FallbackRig (std::make_shared<sv::SharedHelper> (program)) {}

    explicit FallbackRig (std::shared_ptr<sv::SharedHelper> shared)
        : helper (std::move (shared)),
          editor (new WebUiEditor (
              processor,
              [this] (sv::WebView::Options options) {
                  return std::make_unique<sv::HelperWebView> (std::move (options), helper,
                                                              sv::HelperWebView::Start::whenPageWanted);
              },
              sv::ManualOpener (
                  {}, [] (const juce::File&) {}, std::cerr)))
    {
    }

    /** Ticks until the page is asked for, which starts the helper. */
    void open() { keepRunning (*editor, 16); }

    /** Opens two editors on the same tick, so that both views are in the first helper. */
    static void openTogether (FallbackRig& first, FallbackRig& second)
    {
        for (int tick = 0; tick < 16; ++tick)
        {
            first.editor->timerCallback();
            second.editor->timerCallback();
        }
    }
};

/** Counts the change gestures the processor reports to its host, per parameter index. */
struct GestureLog final : public juce::AudioProcessorListener
{
    std::vector<std::pair<int, bool>> gestures;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        gestures.push_back ({ index, true });
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        gestures.push_back ({ index, false });
    }
};

juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> at, juce::Point<float> downAt, bool buttonDown)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             at,
             buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &target,
             &target,
             now,
             downAt,
             now,
             1,
             false };
}

/** An editor whose helper is missing, already showing its native controls. */
struct NativeControls : public testing::Test
{
    const FakeHelpers helpers;
    FallbackRig rig{ helpers.folder.getChildFile ("nothing-here") };
    sv::FallbackPanel* fallback = nullptr;

    void SetUp() override
    {
        testing::internal::CaptureStderr();
        rig.open();
        pumpUntil ([&] { return rig.editor->getFallback() != nullptr; });
        testing::internal::GetCapturedStderr();
        fallback = rig.editor->getFallback();
        ASSERT_NE (fallback, nullptr);
    }

    template <typename Control> Control& control (const char* parameterId)
    {
        return dynamic_cast<Control&> (fallback->findControl (parameterId)->getControl());
    }
};
} // namespace

TEST (EditorFallback, AHelperThatCannotRunLeavesAMessageAndNativeControls)
{
    const FakeHelpers helpers;
    const struct
    {
        const char* name;
        juce::File program;
        juce::String expected;
        int allowedRuns;
    } cases[] = {
        { "missing", helpers.folder.getChildFile ("nothing-here"),
          "The web view helper is missing: Kelvane expects it at " +
              helpers.folder.getChildFile ("nothing-here").getFullPathName() + ".",
          0 },
        { "exits 1 at once", helpers.make ("exits", "exit 1"),
          "The web view helper exited with status 1 before showing the page.", 1 },
        { "loader error",
          helpers.make ("loader", "echo \"$0: error while loading shared libraries: libwebkit2gtk-4.1.so.0: "
                                  "cannot open shared object file: No such file or directory\" >&2\nexit 127"),
          "The web view helper cannot run: the library libwebkit2gtk-4.1.so.0 is missing.", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        helpers.runs.deleteFile();
        testing::internal::CaptureStderr();
        {
            FallbackRig rig (c.program);
            rig.open();
            ASSERT_TRUE (pumpUntil ([&] { return rig.editor->getFallback() != nullptr; }));

            // Retries have stopped: the editor runs on and starts nothing more.
            keepRunning (*rig.editor, 100);
            EXPECT_EQ (helpers.pids().size(), c.allowedRuns);

            const auto* fallback = rig.editor->getFallback();
            EXPECT_EQ (fallback->getWhat(), c.expected);
            EXPECT_TRUE (fallback->isVisible());
            EXPECT_EQ (fallback->getBounds(), rig.editor->getLocalBounds());

            for (auto* parameter : rig.processor.getParameters())
            {
                const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
                const auto* control = fallback->findControl (id);
                ASSERT_NE (control, nullptr) << id;
                EXPECT_TRUE (control->isVisible() && fallback->getLocalBounds().contains (control->getBounds())) << id;
            }
        }
        const auto errorOutput = juce::String (testing::internal::GetCapturedStderr());
        juce::StringArray ourLines;
        for (const auto& line : juce::StringArray::fromLines (errorOutput))
            if (line.startsWith ("Kelvane: "))
                ourLines.add (line);
        ASSERT_EQ (ourLines.size(), 1) << errorOutput;
        EXPECT_TRUE (ourLines[0].startsWith ("Kelvane: the editor's web view cannot run. " + c.expected))
            << ourLines[0];
        EXPECT_TRUE (children().isEmpty()) << children().joinIntoString ("; ");
    }
}

TEST (EditorFallback, AHelperThatKeepsDyingIsStartedThreeTimesThenGivenUpForEveryEditor)
{
    const FakeHelpers helpers;
    const auto shared = std::make_shared<sv::SharedHelper> (helpers.make ("dies", std::string (windowUpFrame) + "\nexit 3"));
    testing::internal::CaptureStderr();
    FallbackRig first (shared), second (shared);
    FallbackRig::openTogether (first, second);

    ASSERT_TRUE (pumpUntil ([&] { return first.editor->getFallback() != nullptr && second.editor->getFallback() != nullptr; }));
    keepRunning (*first.editor, 100);
    const auto errorOutput = juce::String (testing::internal::GetCapturedStderr());

    EXPECT_EQ (helpers.pids().size(), 3);
    for (const auto* rig : { &first, &second })
        EXPECT_EQ (rig->editor->getFallback()->getWhat(),
                   "The web view helper stopped 3 times within 10 seconds (last: exited with status 3).");
    EXPECT_EQ (errorOutput.indexOf ("Kelvane: "), errorOutput.lastIndexOf ("Kelvane: ")) << "one line for both editors";
}

TEST (EditorFallback, OneHelperServesEveryEditorAndOneStartedAgainOpensEachViewAnew)
{
    const FakeHelpers helpers;
    // Up, then keeps what the editors send in a file of its own run until they close it.
    const auto shared = std::make_shared<sv::SharedHelper> (
        helpers.make ("records", std::string (windowUpFrame) + "\nexec cat <&3 > \"$0.$$\""));
    // Whether a run's helper was told to open view (frame 'O') and load its page ('L').
    const auto toldToShow = [&] (int run, std::uint8_t view)
    {
        juce::MemoryBlock frames;
        helpers.folder.getChildFile ("records." + helpers.pids()[run]).loadFileAsData (frames);
        const std::string bytes (static_cast<const char*> (frames.getData()), frames.getSize());
        const auto about = [view] (char type) { return std::string { type, (char) view, '\0', '\0', '\0' }; };
        return bytes.find (about ('O')) != std::string::npos && bytes.find (about ('L')) != std::string::npos;
    };
    {
        FallbackRig first (shared), second (shared);
        FallbackRig::openTogether (first, second);
        ASSERT_TRUE (pumpUntil ([&] { return helpers.pids().size() == 1 && toldToShow (0, 1) && toldToShow (0, 2); }));

        kill (helpers.pids()[0].getIntValue(), SIGKILL);
        ASSERT_TRUE (pumpUntil ([&] { return helpers.pids().size() == 2 && toldToShow (1, 1) && toldToShow (1, 2); }));
        keepRunning (*first.editor, 30);

        EXPECT_EQ (first.editor->getFallback(), nullptr);
        EXPECT_EQ (second.editor->getFallback(), nullptr);
        EXPECT_EQ (helpers.pids().size(), 2);
    }
    EXPECT_EQ (shared.use_count(), 1) << "closed editors let go of the helper";
}

TEST (EditorFallback, AHelperStartedAheadServesTheFirstEditorAndIsStartedOnlyOnce)
{
    const FakeHelpers helpers;
    // Up at once (as the real helper makes its first view before any editor asks), then
    // keeps what the plug-in sends in a file of its own run.
    const auto shared = std::make_shared<sv::SharedHelper> (
        helpers.make ("records", std::string (windowUpFrame) + "\nexec cat <&3 > \"$0.$$\""));
    shared->warmUp (&WebUiEditor::provide);
    ASSERT_TRUE (pumpUntil ([&] { return helpers.pids().size() == 1; }));
    shared->warmUp (&WebUiEditor::provide);

    const auto opened = [&]
    {
        juce::MemoryBlock frames;
        helpers.folder.getChildFile ("records." + helpers.pids()[0]).loadFileAsData (frames);
        const std::string bytes (static_cast<const char*> (frames.getData()), frames.getSize());
        return bytes.find (std::string { 'O', '\1', '\0', '\0', '\0' }) != std::string::npos;
    };
    {
        FallbackRig rig (shared);
        rig.open();
        ASSERT_TRUE (pumpUntil (opened));
        keepRunning (*rig.editor, 30);
        EXPECT_EQ (rig.editor->getFallback(), nullptr);
    }
    EXPECT_EQ (helpers.pids().size(), 1) << "the editor's view opened in the helper started ahead";
}

TEST (EditorFallback, AHelperThatCannotStartAheadIsTriedAgainOnlyByAnEditor)
{
    const FakeHelpers helpers;
    const auto shared = std::make_shared<sv::SharedHelper> (helpers.make ("exits", "exit 1"));
    testing::internal::CaptureStderr();
    shared->warmUp (&WebUiEditor::provide);
    ASSERT_TRUE (pumpUntil ([&] { return helpers.pids().size() == 1 && shared->getPid() == -1; }));
    shared->warmUp (&WebUiEditor::provide);
    // Nothing is to happen: long enough for a helper to start and say so.
    const auto settled = juce::Time::getMillisecondCounterHiRes() + 300.0;
    pumpUntil ([&] { return juce::Time::getMillisecondCounterHiRes() > settled; });
    EXPECT_EQ (helpers.pids().size(), 1) << "warming up again started nothing";

    FallbackRig rig (shared);
    rig.open();
    ASSERT_TRUE (pumpUntil ([&] { return rig.editor->getFallback() != nullptr; }));
    EXPECT_EQ (helpers.pids().size(), 2) << "an editor tries once more";
    testing::internal::GetCapturedStderr();
}

TEST (EditorFallback, AHelperKilledWhileOpenIsStartedAgain)
{
    const FakeHelpers helpers;
    {
        // Up, then waits for the editor to close its socket, as the real helper does.
        FallbackRig rig (helpers.make ("lives", std::string (windowUpFrame) + "\nexec cat <&3 > /dev/null"));
        rig.open();
        ASSERT_TRUE (pumpUntil ([&] { return helpers.pids().size() == 1; }));

        kill (helpers.pids()[0].getIntValue(), SIGKILL);
        ASSERT_TRUE (pumpUntil ([&] { return helpers.pids().size() == 2; }));
        keepRunning (*rig.editor, 30);

        EXPECT_EQ (rig.editor->getFallback(), nullptr);
        EXPECT_EQ (helpers.pids().size(), 2);
    }
    EXPECT_TRUE (children().isEmpty()) << "closing the editor ends the restarted helper: "
                                       << children().joinIntoString ("; ");
}

TEST_F (NativeControls, ChangeTheParametersAndFollowThem)
{
    auto& threshold = control<juce::Slider> ("threshold");
    threshold.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("threshold")->load(), -30.0f);

    auto& ratio = control<juce::ComboBox> ("ratio");
    ratio.setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (rig.processor.apvts.getRawParameterValue ("ratio")->load(), 3.0f);

    auto& releaseAuto = control<juce::ToggleButton> ("releaseAuto");
    const auto wasOn = rig.processor.apvts.getRawParameterValue ("releaseAuto")->load() > 0.5f;
    releaseAuto.setToggleState (! wasOn, juce::sendNotificationSync);
    EXPECT_EQ (rig.processor.apvts.getRawParameterValue ("releaseAuto")->load() > 0.5f, ! wasOn);

    // And they follow the parameters.
    rig.processor.apvts.getParameter ("threshold")->setValueNotifyingHost (0.5f);
    keepRunning (*rig.editor, 5);
    EXPECT_NEAR (threshold.getValue(), rig.processor.apvts.getParameter ("threshold")->convertFrom0to1 (0.5f), 1e-3);
}

TEST_F (NativeControls, ADragOnASliderIsOneHostGesture)
{
    GestureLog log;
    rig.processor.addListener (&log);
    auto* parameter = rig.processor.apvts.getParameter ("attack");
    auto& slider = control<juce::Slider> ("attack");
    const auto before = parameter->getValue();

    // From the track's left end to its right end (the value box sits right of it).
    const juce::Point<float> from{ 4.0f, (float) slider.getHeight() / 2.0f };
    const auto to = (float) (slider.getWidth() - slider.getTextBoxWidth()) - 4.0f;
    slider.mouseDown (mouseAt (slider, from, from, true));
    for (float x = from.x; x < to; x += 10.0f)
        slider.mouseDrag (mouseAt (slider, { x, from.y }, from, true));
    slider.mouseUp (mouseAt (slider, { to, from.y }, from, false));
    rig.processor.removeListener (&log);

    EXPECT_GT (parameter->getValue(), before + 0.01f);
    const auto index = parameter->getParameterIndex();
    const std::vector<std::pair<int, bool>> oneGesture{ { index, true }, { index, false } };
    EXPECT_EQ (log.gestures, oneGesture);
}
