#pragma once

#include "FallbackPanel.h"
#include "GestureLedger.h"
#include "ManualOpener.h"
#include "PageParams.h"
#include "assist/AssistPass.h"
#include "dsp/LevelHistoryRing.h"
#include "EditorScale.h"
#include "link/OsChoiceSync.h"
#include "webview/WebView.h"
#include "webview/WindowOnScreen.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VcaProcessor;

/** The plug-in window: a 1024 x 512 web view (scaled by the user's size choice, taller
    while the page's graph panel is open) showing the control page, and the bridge between
    that page and the processor. Page events become parameter changes, change gestures and
    commands (onParamFromJs); the page's announcement (onPageAnnounced) gets one full sync;
    a 33 ms timer pushes meters, the level history's new frames and every parameter change
    the page does not show yet. While the window is off screen nothing is pushed and the page is
    told it is hidden; shown again, it is brought up to date on the same tick.
    Message thread only. */
class WebUiEditor : public juce::AudioProcessorEditor,
                    public juce::Timer
{
public:
    static constexpr int width = sv::EditorScale::designWidth, height = sv::EditorScale::designHeight;
    static constexpr int tickMs = 33;

    /** Builds the view that shows the page from the options the editor wants. */
    using WebViewFactory = std::function<std::unique_ptr<sv::WebView> (sv::WebView::Options)>;

    /** An editor on the WebKit helper view that opens the installed manual in the system's viewer. */
    explicit WebUiEditor (VcaProcessor&);
    /** Tells whether the editor can be seen on screen now. */
    using ScreenProbe = std::function<bool (const juce::Component&)>;
    /** The usable area of the screen the editor is on, in logical pixels; empty when no
        screen is known. */
    using ScreenAreaProbe = std::function<juce::Rectangle<int> (const juce::Component&)>;

    /** An editor on a view, a manual opener and screen probes of the caller's making
        (tests record the first two and decide the others). */
    WebUiEditor (VcaProcessor&, const WebViewFactory& makeWebView, sv::ManualOpener manualOpener,
                 ScreenProbe isOnScreen = &sv::WindowOnScreen::check, ScreenAreaProbe screenAreaOf = &screenAreaUnder);
    ~WebUiEditor() override;

    void resized() override;
    void parentHierarchyChanged() override;
    void timerCallback() override;

    /** The page for the root and every path whose last segment has no dot, as
        "text/html"; nothing for a last segment with a dot. Any thread. */
    static std::optional<sv::WebResource> provide (const juce::String& path);

    /** One "svparam" event from the page: {bind, value} sets the control's parameters,
        {bind, gesture: "begin"|"end"} opens or closes their change gesture. Unknown or
        malformed payloads are ignored. */
    void onParamFromJs (const juce::var& payload);

    /** The page has (re)loaded and installed window.SV: ends gestures a former page left
        open, hooks the page's reports in and sends every value (one script). */
    void onPageAnnounced();

    /** Pushes every parameter the page shows (one script). */
    void syncUiFromParams();

    /** Pushes the values the page does not show yet, one setParam per changed key. */
    void pushChanges();

    /** Change gestures the page has opened and not closed. */
    int openGestureCount() const { return gestures.openCount(); }

    /** The chosen 0 VU reference in dBFS (-18 ... -30), 0 if the choice is out of range. */
    double vuRefDb() const;

    /** Brings "osLive"/"osRender" to the shared oversampling choice when "osGlobal" is
        on and the link moved since the last call (or force), then refreshes the page. */
    void adoptGlobalOs (bool force);

    /** The editor's size in percent of 1024 x 512, one of sv::EditorScale::choices. */
    int sizePercent() const noexcept { return sizeChoice; }

    /** Whether the page's graph panel is open, which makes the editor taller. */
    bool isGraphOpen() const noexcept { return graphOpen; }

    /** Resizes the editor to an offered size that fits its screen and remembers it for
        the user; anything else (fractions, NaN, other sizes, sizes too large) is ignored. */
    void pickSize (double percent);

    /** The usable area of the display a component is on: the one under the mouse while
        the component is not on screen yet. Empty without a display. */
    static juce::Rectangle<int> screenAreaUnder (const juce::Component&);

    /** Hands the user manual to the editor's manual opener; when it cannot open it,
        tells the page why. */
    void openManual();

    /** The native panel shown in place of the page once the web view gave up, or null. */
    sv::FallbackPanel* getFallback() const noexcept { return fallback.get(); }

private:
    VcaProcessor& processorRef;
    std::unique_ptr<sv::WebView> browser;
    int tickCount = 0;
    bool pageRequested = false;
    sv::OsChoiceSync osChoices; // holds the link generation this editor last adopted
    sv::AssistPass assist;
    sv::ManualOpener manual;
    sv::EditorScale sizePrefs = sv::EditorScale::forThisUser();
    ScreenAreaProbe screenAreaOf;
    juce::Rectangle<int> screenArea;
    int sizeChoice = 0;
    bool graphOpen = sizePrefs.loadGraph();
    std::unique_ptr<sv::FallbackPanel> fallback;
    sv::PageParams pageParams;
    sv::GestureLedger gestures { pageParams };
    ScreenProbe onScreen;
    bool pageAnnounced = false, pageOnScreen = true;
    std::vector<sv::LevelFrame> historyFrames; // the frames one tick drains, kept for their capacity

    sv::WebView::Options makeOptions();
    void showFallback (const juce::String& what, const juce::String& remedy);
    void pageLost();
    void requestPage();
    void requestPageOnceInAWindow();
    void evaluate (const juce::String& script, sv::WebView::Delivery delivery = sv::WebView::Delivery::always);

    bool followScreen();
    void pushMeters();
    void drainHistory();
    void startAssist();
    void onGesture (const juce::String& bind, const juce::String& phase);
    void pickOversampling (bool live, const juce::String& token);
    void applySize();
    void pickGraph (bool open);
    void followScreenArea();
    void takeFromPage (const juce::String& bind, const juce::var& value);
    void pickProgram (const juce::var& value);
    void pickSlot (const juce::String& name, bool copyIt);
    void programMoved();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebUiEditor)
};
