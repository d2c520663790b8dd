#pragma once

#include "SharedHelper.h"
#include "WebView.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace sv
{
/** The web view on Linux: WebKitGTK in the kelvane-webview helper process (one per host
    process, see SharedHelper), its window embedded here through XEmbed. The view is
    opened only once this component is on screen, so an editor made without a display
    (a bundle build step, a scan) starts nothing. Scripts evaluated before the view is
    open are dropped; the page guards every script for a missing window.SV anyway. A
    helper that died and was started again gets the page again (the restart listener
    hears it); when the helper is given up on, the failure listener hears why and this
    view opens nothing more. Message thread only. */
class HelperWebView final : public WebView,
                            private SharedHelper::Client,
                            private juce::ComponentMovementWatcher
{
public:
    /** When the view is opened in the helper. */
    enum class Start
    {
        whenOnScreen,  ///< once the page is wanted and this view is showing in a window
        whenPageWanted ///< as soon as the page is wanted, window or not (tests without a display)
    };

    explicit HelperWebView (Options options, std::shared_ptr<SharedHelper> helper = SharedHelper::instance(),
                            Start start = Start::whenOnScreen);
    ~HelperWebView() override;

    void loadPage() override;
    void evaluate (const juce::String& script, Delivery delivery) override;
    void setPageShown (bool shown) override;
    void setLargestSize (int width, int height) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The page's surface colour, shown until the page has drawn itself. */
    static constexpr juce::uint32 surfaceArgb = 0xff2d2d2d;

private:
    const std::shared_ptr<SharedHelper> helper;
    const Start startWhen;
    std::unique_ptr<juce::XEmbedComponent> embedded;
    std::uint32_t view = 0;
    bool pageWanted = false, pageShown = true, abandoned = false;
    juce::Point<int> largestSize;

    void startWhenDue();
    void sendPage();
    void sendLargestSize();
    void embedPlug (const juce::String& windowId);

    void windowUp (const juce::String& windowId) override;
    void pageEvent (const juce::String& json) override;
    void restarted() override;
    void givenUp (const HelperSupervisor::Failure& failure) override;

    // A move of any parent moves this view inside its window without telling the
    // embedded window: it is placed again on every move.
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;

    JUCE_DECLARE_NON_COPYABLE (HelperWebView)
};
} // namespace sv
