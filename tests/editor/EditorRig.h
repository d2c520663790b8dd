#pragma once

#include "editor/WebUiEditor.h"
#include "PluginProcessor.h"
#include "editor/PageCalls.h"

#include "webview/RecordingWebView.h"

#include <map>
#include <sstream>
#include <vector>

/** A processor with an editor on a recording view; no display needed, and no viewer
    is ever launched: the editor's manual opener looks only in manualFolder (absent
    unless a test makes it) and records what it would open. */
struct EditorRig
{
    const juce::TemporaryFile manualFolderName;
    const juce::File manualFolder = manualFolderName.getFile();
    std::vector<juce::File> manualsOpened;
    std::ostringstream manualNotes;

    VcaProcessor processor;
    RecordingWebView* view = nullptr;
    bool onScreen = true; // what the editor's screen probe answers
    juce::Rectangle<int> screenArea; // what its screen area probe answers: none known, every size fits
    std::unique_ptr<WebUiEditor> editor { new WebUiEditor (
        processor,
        [this] (sv::WebView::Options options)
        {
            auto made = std::make_unique<RecordingWebView> (std::move (options));
            view = made.get();
            return made;
        },
        sv::ManualOpener ({ manualFolder }, [this] (const juce::File& manual) { manualsOpened.push_back (manual); }, manualNotes),
        [this] (const juce::Component&) { return onScreen; }, [this] (const juce::Component&) { return screenArea; }) };

    ~EditorRig()
    {
        editor.reset();
        manualFolder.deleteRecursively();
    }

    /** Sends one "svparam" event: {bind, value}, or {bind} alone when value is void. */
    void send (const juce::String& bind, const juce::var& value = {})
    {
        auto payload = std::make_unique<juce::DynamicObject>();
        payload->setProperty ("bind", bind);
        if (! value.isVoid())
            payload->setProperty ("value", value);
        view->emit ("svparam", juce::var (payload.release()));
    }

    /** The page's announcement that window.SV is installed. */
    void announce() { view->emit (sv::PageCalls::announceEvent, juce::var (new juce::DynamicObject())); }

    /** Sends one gesture event: {bind, gesture: phase}. */
    void gesture (const juce::String& bind, const juce::String& phase)
    {
        auto payload = std::make_unique<juce::DynamicObject>();
        payload->setProperty ("bind", bind);
        payload->setProperty ("gesture", phase);
        view->emit ("svparam", juce::var (payload.release()));
    }

    /** Every parameter's raw value by id. */
    std::map<juce::String, float> snapshot() const
    {
        std::map<juce::String, float> values;
        for (auto* param : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                values[ranged->getParameterID()] = raw (ranged->getParameterID().toRawUTF8());
        return values;
    }

    float raw (const char* id) const { return processor.apvts.getRawParameterValue (id)->load(); }

    void setRaw (const char* id, float plainValue)
    {
        auto* param = processor.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    }

    /** Ticks until the page has been requested (the 16th tick when there is no window). */
    void tickUntilPageRequested()
    {
        while (view->pageLoads == 0)
            editor->timerCallback();
    }

    /** The script one call of syncUiFromParams evaluates. */
    juce::String syncScript()
    {
        view->scripts.clear();
        editor->syncUiFromParams();
        return view->scripts.size() == 1 ? view->scripts.front().script : juce::String ("<not one script>");
    }

    /** Scripts evaluated by one tick. */
    std::vector<RecordingWebView::Evaluated> tick()
    {
        view->scripts.clear();
        editor->timerCallback();
        return view->scripts;
    }
};
