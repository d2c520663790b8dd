/*
 * Opens this editor's view in the shared helper lazily through startWhenDue, which loadPage and
 * peer and visibility changes all call. Each time the view opens or the helper restarts, it
 * replays the remembered largest size and the page, along with a hidden state. The helper answers
 * through the Client callbacks: windowUp embeds the reported X window, pageEvent forwards page
 * JSON, and restarted or givenUp drop the embedded window. A view number of 0 means nothing is
 * open; abandoned blocks every later open.
 */
#include "HelperWebView.h"
#include "ClientConfigureEvents.h"
#include "XErrorTrap.h"

namespace sv
{
HelperWebView::HelperWebView (Options opts, std::shared_ptr<SharedHelper> sharedHelper, Start start)
    : WebView (std::move (opts)), juce::ComponentMovementWatcher (this), helper (std::move (sharedHelper)),
      startWhen (start)
{
    setOpaque (true);
}

HelperWebView::~HelperWebView()
{
    // Unembed first, so the helper's window never shows on its own; the helper keeps
    // the page for the next editor.
    embedded.reset();
    if (view != 0)
        helper->closeView (view);
}

void HelperWebView::loadPage()
{
    pageWanted = true;
    // Without an open view the page is only remembered; startWhenDue sends it once the view opens.
    if (view != 0)
        sendPage();
    else
        startWhenDue();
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
    // Remembered so that sendPage can send a hidden state again after each load.
    pageShown = shown;
    if (view != 0)
        helper->send (frames::Type::showView, view, shown ? "1" : "0");
}

void HelperWebView::setLargestSize (int width, int height)
{
    // An unchanged size sends no frame.
    if (largestSize == juce::Point<int> (width, height))
        return;
    largestSize = { width, height };
    sendLargestSize();
}

// In the window's own pixels: the helper's toolkit scales by its own factor.
void HelperWebView::sendLargestSize()
{
    // (0, 0) means no largest size has been set yet.
    if (view == 0 || largestSize.isOrigin())
        return;
    const auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    // Rounded up so a fractional pixel is not lost: 401 at scale 1.25 is 501.25, sent as 502.
    const auto inPixels = [scale] (int length) { return std::to_string (juce::roundToInt (std::ceil (length * scale))); };
    helper->send (frames::Type::largestSize, view, inPixels (largestSize.x) + " " + inPixels (largestSize.y));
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
    // Resizes already reach the embedded window through resized(); only moves need this.
    if (wasMoved && embedded != nullptr)
        embedded->updateEmbeddedBounds();
}

void HelperWebView::componentPeerChanged() { startWhenDue(); }

void HelperWebView::componentVisibilityChanged() { startWhenDue(); }

void HelperWebView::startWhenDue()
{
    if (view != 0 || abandoned)
        return;
    // In whenOnScreen mode only showing with a peer is tested, not pageWanted; a later loadPage
    // then sends the page to the open view.
    if (startWhen == Start::whenPageWanted ? ! pageWanted : ! isShowing() || getPeer() == nullptr)
        return;

    // openView may give 0, after which nothing is sent and a later call tries again.
    view = helper->openView (*this, getResourceProvider());
    sendLargestSize();
    if (view != 0 && pageWanted)
        sendPage();
}

void HelperWebView::sendPage()
{
    helper->send (frames::Type::loadPage, view, getResourceProviderRoot().toStdString());
    if (! pageShown)
        helper->send (frames::Type::showView, view, "0");
}

void HelperWebView::windowUp (const juce::String& windowId)
{
    embedPlug (windowId);
}

void HelperWebView::pageEvent (const juce::String& json)
{
    dispatchEvent (json);
}

void HelperWebView::restarted()
{
    // The view number is kept across a restart; only the replayed size and page reach the new
    // helper.
    XErrorTrap::around ([this] { embedded.reset(); }); // its window went with the helper
    sendLargestSize();
    if (pageWanted)
        sendPage();
    reportRestart();
}

void HelperWebView::givenUp (const HelperSupervisor::Failure& failure)
{
    XErrorTrap::around ([this] { embedded.reset(); });
    // Clearing view makes evaluate, setPageShown and sendLargestSize send nothing, and abandoned
    // stops startWhenDue from opening again.
    view = 0;
    abandoned = true;
    reportFailure (failure.what, failure.remedy);
}

void HelperWebView::embedPlug (const juce::String& windowId)
{
    // A non-numeric id parses as 0 and is ignored, as is a second windowUp while a window is
    // embedded.
    const auto window = (unsigned long) windowId.getLargeIntValue();
    if (window == 0 || embedded != nullptr)
        return;

    embedded = std::make_unique<juce::XEmbedComponent> (window, false, false);
    // Must follow creating the XEmbedComponent, which selects its own events first.
    ClientConfigureEvents::ignore (window); // this view sets the plug's bounds itself
    addAndMakeVisible (*embedded);
    embedded->setBounds (getLocalBounds());
}
} // namespace sv
