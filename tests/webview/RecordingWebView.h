#pragma once

#include "webview/WebView.h"

#include <optional>
#include <vector>

/** A web view that shows nothing and records what the editor asks of it. */
class RecordingWebView final : public sv::WebView
{
public:
    using WebView::WebView;

    void loadPage() override { ++pageLoads; }
    void evaluate (const juce::String& script, Delivery delivery) override { scripts.push_back ({ script, delivery }); }
    void setPageShown (bool shown) override { shownCalls.push_back (shown); }

    /** Delivers an event exactly as the page's backend object sends it. */
    void emit (const juce::String& eventId, const juce::var& payload)
    {
        auto message = std::make_unique<juce::DynamicObject>();
        message->setProperty ("eventId", eventId);
        message->setProperty ("payload", payload);
        emitJson (juce::JSON::toString (juce::var (message.release()), true));
    }

    void emitJson (const juce::String& json) { dispatchEvent (json); }

    std::optional<sv::WebResource> ask (const juce::String& path) const { return provide (path); }

    struct Evaluated
    {
        juce::String script;
        Delivery delivery;
    };

    int pageLoads = 0;
    std::vector<Evaluated> scripts;
    std::vector<bool> shownCalls;
};
