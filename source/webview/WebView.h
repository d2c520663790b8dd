#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace sv
{
/** A document the page asks for, answered from memory. */
struct WebResource
{
    std::vector<std::byte> data;
    juce::String mimeType;
};

/** The editor's view of the web page: it loads the page, evaluates scripts without
    waiting for them, and hands the page's events to listeners by name. The real one runs
    WebKit in a helper process; tests use a recording fake. Message thread only. */
class WebView : public juce::Component
{
public:
    using ResourceProvider = std::function<std::optional<WebResource> (const juce::String& path)>;
    using EventListener = std::function<void (const juce::var& payload)>;
    /** The view has given up showing the page: what went wrong, and what the user can do. */
    using FailureListener = std::function<void (const juce::String& what, const juce::String& remedy)>;

    /** How a view is built: where the page comes from and who hears its events. */
    struct Options
    {
        ResourceProvider resourceProvider;
        std::map<juce::String, std::vector<EventListener>> eventListeners;
        FailureListener failureListener;
        std::function<void()> restartListener;

        /** Serves every address under getResourceProviderRoot() from the provider. */
        Options withResourceProvider (ResourceProvider provider) const;
        /** Adds a listener for the page's events named eventId. */
        Options withEventListener (const juce::String& eventId, EventListener listener) const;
        /** Hears once when the view gives up; it then shows nothing and starts nothing. */
        Options withFailureListener (FailureListener listener) const;
        /** Hears each time the page is loaded afresh after the view lost it (its process
            died and was replaced); scripts run before are gone. */
        Options withRestartListener (std::function<void()> listener) const;
    };

    /** How an evaluated script may be treated while it waits to be sent. */
    enum class Delivery
    {
        always,    ///< sent, in order, after everything queued before it
        latestOnly ///< may be replaced by a newer latestOnly script that is still waiting
    };

    explicit WebView (Options options);
    ~WebView() override = default;

    /** The address of the page root served by the resource provider. */
    static juce::String getResourceProviderRoot() { return "juce://juce.backend/"; }

    /** Shows the page at getResourceProviderRoot(). */
    virtual void loadPage() = 0;

    /** Runs a script in the page; nothing waits for it and its result is dropped. */
    virtual void evaluate (const juce::String& script, Delivery delivery = Delivery::always) = 0;

    /** Shows or hides the page while the editor's window is (not) on screen: a hidden
        page is told so (document.hidden), runs none of its timers and draws nothing. */
    virtual void setPageShown (bool shown) { juce::ignoreUnused (shown); }

    /** The largest size this view may be given while it stays on its screen, in logical
        pixels. A view that can lay its page out at that size ahead of time does, so that
        growing the view uncovers a page already drawn rather than an empty area. */
    virtual void setLargestSize (int width, int height) { juce::ignoreUnused (width, height); }

protected:
    /** Delivers one page event (JSON {"eventId", "payload"}) to its listeners, in order.
        Anything that is not such an object (see PageJson) is ignored. Message thread. */
    void dispatchEvent (const juce::String& json) const;

    /** Tells the failure listener that the view gave up. Message thread. */
    void reportFailure (const juce::String& what, const juce::String& remedy) const;

    /** Tells the restart listener that the page is being loaded afresh. Message thread. */
    void reportRestart() const;

    /** The provider's answer for a path; may be called on any thread. */
    std::optional<WebResource> provide (const juce::String& path) const;

    /** The provider itself, for a server that outlives this view. */
    const ResourceProvider& getResourceProvider() const { return options.resourceProvider; }

private:
    const Options options;
};
} // namespace sv
