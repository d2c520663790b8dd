#include "HelperWebView.h"

namespace sv
{
HelperWebView::HelperWebView (Options opts) : WebView (std::move (opts)), juce::ComponentMovementWatcher (this)
{
    setOpaque (true);
}

HelperWebView::~HelperWebView()
{
    // Unembed first, so the helper's window never shows on its own; the helper keeps
    // the page for the next editor.
    embedded.reset();
    if (helper != nullptr && view != 0)
        helper->closeView (view);
}

void HelperWebView::loadPage()
{
    pageWanted = true;
    startWhenOnScreen();
    if (view != 0)
        helper->send (frames::Type::loadPage, view, getResourceProviderRoot().toStdString());
}

void HelperWebView::evaluate (const juce::String& script, Delivery delivery)
{
    if (view == 0)
        return;

    const auto text = script.toStdString();
    if (delivery == Delivery::latestOnly)
        helper->sendLatest (frames::Type::evaluate, view, text);
    else
        helper->send (frames::Type::evaluate, view, text);
}

void HelperWebView::setPageShown (bool shown)
{
    if (view != 0)
        helper->send (frames::Type::showView, view, shown ? "1" : "0");
}

void HelperWebView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (surfaceArgb));
}

void HelperWebView::resized()
{
    if (embedded != nullptr)
        embedded->setBounds (getLocalBounds());
}

void HelperWebView::componentMovedOrResized (bool wasMoved, bool)
{
    if (wasMoved && embedded != nullptr)
        embedded->updateEmbeddedBounds();
}

void HelperWebView::componentPeerChanged() { startWhenOnScreen(); }

void HelperWebView::componentVisibilityChanged() { startWhenOnScreen(); }

void HelperWebView::startWhenOnScreen()
{
    if (view != 0 || ! isShowing() || getPeer() == nullptr)
        return;

    helper = SharedHelper::instance();
    view = helper->openView (getResourceProvider(),
                             [safeThis = juce::Component::SafePointer<HelperWebView> (this)] (const frames::Frame& frame)
                             {
                                 if (safeThis != nullptr)
                                     safeThis->handleFrame (frame);
                             });

    if (view != 0 && pageWanted)
        helper->send (frames::Type::loadPage, view, getResourceProviderRoot().toStdString());
}

void HelperWebView::handleFrame (const frames::Frame& frame)
{
    const auto rest = juce::String::fromUTF8 (frame.payload.data() + 4, (int) frame.payload.size() - 4);
    if (frame.type == frames::Type::ready)
        embedPlug (rest);
    else if (frame.type == frames::Type::event)
        dispatchEvent (rest);
}

void HelperWebView::embedPlug (const juce::String& windowId)
{
    const auto window = (unsigned long) windowId.getLargeIntValue();
    if (window == 0 || embedded != nullptr)
        return;

    embedded = std::make_unique<juce::XEmbedComponent> (window, false, false);
    addAndMakeVisible (*embedded);
    embedded->setBounds (getLocalBounds());
}
} // namespace sv
