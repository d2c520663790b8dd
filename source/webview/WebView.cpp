#include "WebView.h"
#include "PageJson.h"

namespace sv
{
WebView::Options WebView::Options::withResourceProvider (ResourceProvider provider) const
{
    auto copy = *this;
    copy.resourceProvider = std::move (provider);
    return copy;
}

WebView::Options WebView::Options::withEventListener (const juce::String& eventId, EventListener listener) const
{
    auto copy = *this;
    copy.eventListeners[eventId].push_back (std::move (listener));
    return copy;
}

WebView::WebView (Options opts) : options (std::move (opts)) {}

void WebView::dispatchEvent (const juce::String& json) const
{
    const auto message = PageJson::parse (json);
    if (! message.isObject())
        return;

    const auto found = options.eventListeners.find (message["eventId"].toString());
    if (found == options.eventListeners.end())
        return;

    for (const auto& listener : found->second)
        listener (message["payload"]);
}

std::optional<WebResource> WebView::provide (const juce::String& path) const
{
    if (options.resourceProvider == nullptr)
        return std::nullopt;
    return options.resourceProvider (path);
}
} // namespace sv
