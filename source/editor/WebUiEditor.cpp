#include "WebUiEditor.h"
#include "PageCalls.h"
#include "PageValue.h"
#include "PluginProcessor.h"
#include "params/PageLayout.h"
#include "webview/HelperWebView.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
constexpr int pageRequestTick = 15;   // the page is requested on the 16th tick at the latest
constexpr int screenCheckTicks = 30;  // about once a second: which screen the editor is on
// The page's switches that are no parameter.
constexpr const char* tooltipsKey = "help.tooltips";
constexpr const char* sideChainMissingKey = "sc.missing";
// The program and the A/B slots: what the page shows, and what it asks for.
constexpr const char* programKey = "preset.current";
constexpr const char* programModifiedKey = "preset.modified";
constexpr const char* slotKey = "ab.slot";
constexpr const char* slotCopyKey = "ab.copy"; // the slot copied into the other one

juce::String quotedSlot (sv::SettingSlots::Slot slot) { return "'" + sv::SettingSlots::nameOf (slot) + "'"; }
constexpr const char* graphKey = "view.graph";
} // namespace

WebUiEditor::WebUiEditor (VcaProcessor& p)
    : WebUiEditor (p, [] (sv::WebView::Options options) { return std::make_unique<sv::HelperWebView> (std::move (options)); },
                   sv::ManualOpener::forThisSystem())
{
}

WebUiEditor::WebUiEditor (VcaProcessor& p, const WebViewFactory& makeWebView, sv::ManualOpener manualOpener,
                          ScreenProbe isOnScreen, ScreenAreaProbe screenAreaProbe)
    : AudioProcessorEditor (p), processorRef (p), browser (makeWebView (makeOptions())), osChoices (p.apvts),
      assist (p, [this] (const juce::String& script) { evaluate (script); }), manual (std::move (manualOpener)),
      screenAreaOf (std::move (screenAreaProbe)), screenArea (screenAreaOf (*this)), sizeChoice (sizePrefs.load (screenArea)),
      pageParams (p.apvts, { sv::PageParams::Flag::onOff (tooltipsKey, [&p] { return p.showTooltips; }),
                             sv::PageParams::Flag::onOff (sideChainMissingKey, [&p] { return p.sideChainMissing(); }),
                             { programKey, [&p] { return juce::String (p.settingSlots.program()); } },
                             sv::PageParams::Flag::onOff (programModifiedKey, [&p] { return p.settingSlots.isModified(); }),
                             { slotKey, [&p] { return quotedSlot (p.settingSlots.live()); } },
                             sv::PageParams::Flag::onOff (graphKey, [this] { return graphOpen; }) }),
      onScreen (std::move (isOnScreen))
{
    addAndMakeVisible (*browser);
    browser->setWantsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    sizeChoice = sv::EditorScale::fitted (sizeChoice, screenArea, graphOpen);
    applySize();
    historyFrames.reserve (sv::LevelHistoryRing::capacity);
    startTimer (tickMs);
}

WebUiEditor::~WebUiEditor()
{
    stopTimer();
}

sv::WebView::Options WebUiEditor::makeOptions()
{
    return sv::WebView::Options {}
        .withResourceProvider (&WebUiEditor::provide)
        .withEventListener (sv::PageCalls::paramEvent, [this] (const juce::var& payload) { onParamFromJs (payload); })
        .withEventListener (sv::PageCalls::announceEvent, [this] (const juce::var&) { onPageAnnounced(); })
        .withFailureListener ([this] (const juce::String& what, const juce::String& remedy) { showFallback (what, remedy); })
        .withRestartListener ([this] { pageLost(); });
}

void WebUiEditor::showFallback (const juce::String& what, const juce::String& remedy)
{
    pageLost();
    browser->setVisible (false);
    fallback = std::make_unique<sv::FallbackPanel> (processorRef, what, remedy);
    addAndMakeVisible (*fallback);
    fallback->setBounds (getLocalBounds());
}

std::optional<sv::WebResource> WebUiEditor::provide (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    if (path.isNotEmpty() && path != "/" && name.containsChar ('.'))
        return std::nullopt;

    const auto* bytes = reinterpret_cast<const std::byte*> (BinaryData::Kelvane_embed_html);
    return sv::WebResource { { bytes, bytes + BinaryData::Kelvane_embed_htmlSize }, "text/html" };
}

void WebUiEditor::resized()
{
    browser->setBounds (getLocalBounds());
    if (fallback != nullptr)
        fallback->setBounds (getLocalBounds());
    requestPageOnceInAWindow();
}

// A host puts the editor into its window without necessarily resizing it afterwards.
void WebUiEditor::parentHierarchyChanged()
{
    followScreenArea();
    requestPageOnceInAWindow();
}

void WebUiEditor::requestPageOnceInAWindow()
{
    if (! pageRequested && getPeer() != nullptr)
        requestPage();
}

void WebUiEditor::requestPage()
{
    pageRequested = true;
    browser->loadPage();
}

void WebUiEditor::evaluate (const juce::String& script, sv::WebView::Delivery delivery)
{
    browser->evaluate (script, delivery);
}

void WebUiEditor::timerCallback()
{
    if (! pageRequested)
    {
        if (tickCount >= pageRequestTick)
            requestPage();
        ++tickCount;
        return;
    }

    ++tickCount;
    if (tickCount % screenCheckTicks == 0)
        followScreenArea();
    adoptGlobalOs (false);
    if (! followScreen())
    {
        // Hidden, the history is let go: the page refills its graph once shown again.
        drainHistory();
        return;
    }

    pushMeters();
    assist.poll (juce::Time::getMillisecondCounterHiRes(), vuRefDb());
    pushChanges();
}

bool WebUiEditor::followScreen()
{
    const bool nowOnScreen = onScreen (*this);
    if (nowOnScreen != pageOnScreen)
    {
        pageOnScreen = nowOnScreen;
        browser->setPageShown (nowOnScreen);
    }
    return pageOnScreen;
}

void WebUiEditor::drainHistory()
{
    historyFrames.clear();
    processorRef.levelHistory.drain ([this] (const sv::LevelFrame& frame) { historyFrames.push_back (frame); });
}

// The history's frames go with the meters once a page can take them (those before, stale
// ones from while no editor drained included, are let go). A script that carries frames
// must not be replaced by the next one, or they would be lost.
void WebUiEditor::pushMeters()
{
    drainHistory();
    if (! pageAnnounced)
        historyFrames.clear();
    evaluate (sv::PageCalls::meters (processorRef.meterInDb.load(), processorRef.meterOutDb.load(),
                                     processorRef.meterGrDb.load(), vuRefDb(), historyFrames),
              historyFrames.empty() ? sv::WebView::Delivery::latestOnly : sv::WebView::Delivery::always);
}

void WebUiEditor::onPageAnnounced()
{
    // A page that announces itself again has reloaded: whatever it held is let go.
    gestures.endAll();
    pageAnnounced = true;
    evaluate (sv::PageCalls::hook() + sv::PageCalls::layout (sv::pageLayoutJson()) + sv::PageCalls::values (pageParams.all())
              + sv::PageCalls::sizes (sizeChoice, sv::EditorScale::choicesThatFit (screenArea, graphOpen)));
}

void WebUiEditor::pageLost()
{
    // The page went with its helper: its held controls are let go, and nothing is pushed
    // until a page announces itself again.
    gestures.endAll();
    pageAnnounced = false;
}

void WebUiEditor::syncUiFromParams()
{
    evaluate (sv::PageCalls::values (pageParams.all()));
}

void WebUiEditor::pushChanges()
{
    // Off screen the changes wait: the page is brought up to date when it is shown.
    if (! pageAnnounced || ! pageOnScreen)
        return;
    if (const auto script = sv::PageCalls::values (pageParams.changes()); script.isNotEmpty())
        evaluate (script);
}

double WebUiEditor::vuRefDb() const
{
    const auto& references = sv::spec (sv::Param::vuRef).choices;
    const auto raw = processorRef.rawValue (sv::Param::vuRef);
    const auto index = std::isfinite (raw) ? (int) raw : -1;
    return juce::isPositiveAndBelow (index, references.size) ? (double) sv::leadingNumber (references.names[index]) : 0.0;
}

void WebUiEditor::takeFromPage (const juce::String& bind, const juce::var& value)
{
    using Form = sv::ParameterSpec::PageForm;
    for (const auto* row : sv::PageParams::rowsOf (bind))
    {
        if (row->page == Form::factor)
        {
            pickOversampling (row->param == sv::Param::osLive, value.toString());
            continue;
        }
        pageParams.set (*row, value);
        if (row->page == Form::sharedSwitch)
        {
            pageParams.reported (bind); // before the adoption's own changes go out
            if (sv::PageValue::isOn (value))
                adoptGlobalOs (true);
        }
    }
}

void WebUiEditor::onGesture (const juce::String& bind, const juce::String& phase)
{
    if (phase == "begin")
        gestures.begin (bind);
    if (phase != "end")
        return;
    gestures.end (bind);
    pushChanges(); // host values that waited for the release
}

void WebUiEditor::onParamFromJs (const juce::var& payload)
{
    const auto bind = payload[juce::Identifier ("bind")].toString();
    if (const auto& gesture = payload[juce::Identifier ("gesture")]; gesture.isString())
    {
        onGesture (bind, gesture.toString());
        return;
    }

    const auto& value = payload[juce::Identifier ("value")];
    if (bind == "assist.run")           startAssist();
    else if (bind == "assist.cancel")   assist.cancel();
    else if (bind == tooltipsKey)       processorRef.showTooltips = sv::PageValue::isOn (value);
    else if (bind == "help.manual")     openManual();
    else if (bind == "ui.size")         pickSize (sv::PageValue::numberIn (value));
    else if (bind == programKey)        pickProgram (value);
    else if (bind == slotKey)           pickSlot (value.toString(), false);
    else if (bind == slotCopyKey)       pickSlot (value.toString(), true);
    else if (bind == graphKey)          pickGraph (sv::PageValue::isOn (value));
    else                                takeFromPage (bind, value);
    // "skin" and any other key: nothing.

    // What the page reported is what it shows; anything else that moved with it goes now.
    pageParams.reported (bind);
    pushChanges();
}

void WebUiEditor::pickProgram (const juce::var& value)
{
    // Only a whole number in range: text that reads as 0 would throw the settings away.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return;
    const double index = value;
    if (! (index >= 0.0 && index <= (double) sv::numFactoryPresets) || (int) index != index)
        return;
    processorRef.setCurrentProgram ((int) index);
    programMoved();
}

void WebUiEditor::pickSlot (const juce::String& name, bool copyIt)
{
    if (! sv::SettingSlots::isSlotName (name))
        return;
    const auto slot = sv::SettingSlots::slotNamed (name);
    auto& slots = processorRef.settingSlots;
    if (copyIt)
        slots.copy (slot);
    else
        slots.select (slot);
    programMoved();
}

// The host's program list shows the program the page picked (or the slot brought).
void WebUiEditor::programMoved()
{
    processorRef.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
}

// The graph panel lies under the surface, so opening it only adds to the height: the
// surface keeps its place. The view learns the largest size it may take on this screen
// first, so that the page is already drawn where the window grows.
void WebUiEditor::applySize()
{
    const auto largest = sv::EditorScale::largestBounds (screenArea);
    browser->setLargestSize (largest.getWidth(), largest.getHeight());
    const auto bounds = sv::EditorScale::boundsAt (sizeChoice, graphOpen);
    setSize (bounds.getWidth(), bounds.getHeight());
}

void WebUiEditor::pickGraph (bool open)
{
    if (open == graphOpen)
        return;
    graphOpen = open;
    sizePrefs.storeGraph (open);
    // The panel may not fit at the size chosen: the largest that does, and back once closed.
    sizeChoice = sv::EditorScale::fitted (sizePrefs.load (screenArea), screenArea, graphOpen);
    applySize();
    evaluate (sv::PageCalls::sizes (sizeChoice, sv::EditorScale::choicesThatFit (screenArea, graphOpen)));
}

void WebUiEditor::pickSize (double percent)
{
    // Checked before the conversion: a page value may be any double, NaN included.
    if (! (percent >= 0.0 && percent <= 1000.0) || ! sv::EditorScale::isChoice ((int) percent) || (int) percent != percent
        || sv::EditorScale::fitted ((int) percent, screenArea, graphOpen) != (int) percent)
        return;
    sizePrefs.store ((int) percent);
    sizeChoice = (int) percent;
    applySize();
    evaluate (sv::PageCalls::sizes (sizeChoice, sv::EditorScale::choicesThatFit (screenArea, graphOpen)));
}

// On another screen the page offers what fits there, and a size too large for it gives
// way to the largest that fits (the user's choice stays stored for a larger screen).
void WebUiEditor::followScreenArea()
{
    const auto area = screenAreaOf (*this);
    if (area == screenArea)
        return;
    screenArea = area;
    sizeChoice = sv::EditorScale::fitted (sizeChoice, screenArea, graphOpen);
    applySize();
    if (pageAnnounced)
        evaluate (sv::PageCalls::sizes (sizeChoice, sv::EditorScale::choicesThatFit (screenArea, graphOpen)));
}

juce::Rectangle<int> WebUiEditor::screenAreaUnder (const juce::Component& component)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto* display = component.getPeer() != nullptr ? displays.getDisplayForRect (component.getScreenBounds())
                              : displays.getDisplayForPoint (juce::Desktop::getMousePosition());
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

void WebUiEditor::openManual()
{
    const auto outcome = manual.open();
    if (outcome != sv::ManualOpener::Outcome::opened)
        evaluate (sv::PageCalls::manualNotice (outcome));
}

void WebUiEditor::startAssist()
{
    assist.start (sv::AssistPass::tempoOf (processorRef.getPlayHead()), juce::Time::getMillisecondCounterHiRes());
}

void WebUiEditor::adoptGlobalOs (bool force)
{
    if (osChoices.adopt (force))
        pushChanges();
}

void WebUiEditor::pickOversampling (bool live, const juce::String& token)
{
    osChoices.pick (live ? sv::OsChoiceSync::Slot::live : sv::OsChoiceSync::Slot::render, token);
}
