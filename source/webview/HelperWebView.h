#pragma once

#include "HelperProcess.h"
#include "HelperSupervisor.h"
#include "WebView.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace sv
{
/** The web view on Linux: WebKitGTK in the kelvane-webview helper process, its window
    embedded here through XEmbed. The helper is started only once this component is on
    screen, so an editor made without a display (a bundle build step, a scan) starts
    nothing. Scripts evaluated before the helper runs are dropped; the page guards
    every script for a missing window.SV anyway. A helper that dies is started again
    and the page reloaded, as HelperSupervisor allows; when it gives up, the failure
    listener hears why and nothing more is started by this view. Message thread only. */
class HelperWebView final : public WebView
{
public:
    /** When the helper is started. */
    enum class Start
    {
        whenOnScreen,  ///< once the page is wanted and this view is showing in a window
        whenPageWanted ///< as soon as the page is wanted, window or not (tests without a display)
    };

    explicit HelperWebView (Options options, juce::File program = HelperProcess::shippedProgram(),
                            Start start = Start::whenOnScreen);
    ~HelperWebView() override;

    void loadPage() override;
    void evaluate (const juce::String& script, Delivery delivery) override;

    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

private:
    const Start startWhen;
    HelperSupervisor supervisor;
    std::unique_ptr<juce::XEmbedComponent> embedded;
    std::unique_ptr<HelperProcess> helper;
    bool pageWanted = false, givenUp = false;
    int windowsUp = 0; // helper windows that came up in this view

    void startWhenDue();
    void startHelper();
    void helperEnded();
    void giveUp (const HelperSupervisor::Failure& failure);
    void handleFrameFromReader (frames::Frame&& frame, HelperProcess& from);
    void embedPlug (const juce::String& windowId);

    JUCE_DECLARE_NON_COPYABLE (HelperWebView)
};
} // namespace sv
