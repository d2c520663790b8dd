#pragma once

#include "HelperProcess.h"
#include "WebView.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace sv
{
/** The web view on Linux: WebKitGTK in the kelvane-webview helper process, its window
    embedded here through XEmbed. The helper is started only once this component is on
    screen, so an editor made without a display (a bundle build step, a scan) starts
    nothing. Scripts evaluated before the helper runs are dropped; the page guards
    every script for a missing window.SV anyway. Message thread only. */
class HelperWebView final : public WebView
{
public:
    explicit HelperWebView (Options options);
    ~HelperWebView() override;

    void loadPage() override;
    void evaluate (const juce::String& script, Delivery delivery) override;

    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

private:
    std::unique_ptr<juce::XEmbedComponent> embedded;
    std::unique_ptr<HelperProcess> helper;
    bool pageWanted = false;

    void startWhenOnScreen();
    void handleFrameFromReader (frames::Frame&& frame, HelperProcess& from);
    void embedPlug (const juce::String& windowId);

    JUCE_DECLARE_NON_COPYABLE (HelperWebView)
};
} // namespace sv
