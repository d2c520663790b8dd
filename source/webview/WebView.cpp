/*
 * Builds a view's Options by copy-and-modify methods that can be chained, and gives subclasses
 * helpers that route page events, failures, restarts and resource requests to those options. The
 * options are fixed once the view is built.
 */
#include "WebView.h"
#include "PageJson.h"

namespace sv
{
WebView::Options WebView::Options::withResourceProvider (ResourceProvider provider) const
{
    // The original stays untouched, so each builder step returns a new value to chain from.
    auto copy = *this;
    copy.resourceProvider = std::move (provider);
    return copy;
}

WebView::Options WebView::Options::withEventListener (const juce::String& eventId, EventListener listener) const
{
    auto copy = *this;
    // Listeners for one eventId pile up and run in the order added.
    copy.eventListeners[eventId].push_back (std::move (listener));
    return copy;
}

WebView::Options WebView::Options::withFailureListener (FailureListener listener) const
{
    auto copy = *this;
    // Only one failure listener is kept; a later call replaces it.
    copy.failureListener = std::move (listener);
    return copy;
}

WebView::Options WebView::Options::withRestartListener (std::function<void()> listener) const
{
    auto copy = *this;
    copy.restartListener = std::move (listener);
    return copy;
}

WebView::WebView (Options opts) : options (std::move (opts)) {}

void WebView::dispatchEvent (const juce::String& json) const
{
    const auto message = PageJson::parse (json);
    // Refused text parses to void, and arrays are not objects, so both are dropped here.
    if (! message.isObject())
        return;

    const auto found = options.eventListeners.find (message["eventId"].toString());
    if (found == options.eventListeners.end())
        return;

    for (const auto& listener : found->second)
        listener (message["payload"]);
}

void WebView::reportFailure (const juce::String& what, const juce::String& remedy) const
{
    if (options.failureListener != nullptr)
        options.failureListener (what, remedy);
}

void WebView::reportRestart() const
{
    if (options.restartListener != nullptr)
        options.restartListener();
}

std::optional<WebResource> WebView::provide (const juce::String& path) const
{
    if (options.resourceProvider == nullptr)
        return std::nullopt;
    return options.resourceProvider (path);
}
} // namespace sv
