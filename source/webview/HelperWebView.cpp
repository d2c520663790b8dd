#include "HelperWebView.h"

#include <iostream>

namespace sv
{
HelperWebView::HelperWebView (Options opts, juce::File program, Start start)
    : WebView (std::move (opts)), startWhen (start), supervisor (std::move (program))
{
    setOpaque (true);
}

HelperWebView::~HelperWebView()
{
    // Unembed first, so the helper's window never shows on its own while it exits.
    embedded.reset();
    helper.reset();
}

void HelperWebView::loadPage()
{
    pageWanted = true;
    if (helper != nullptr)
        helper->send (frames::Type::loadPage, getResourceProviderRoot().toStdString());
    else
        startWhenDue();
}

void HelperWebView::evaluate (const juce::String& script, Delivery delivery)
{
    if (helper == nullptr)
        return;

    const auto text = script.toStdString();
    if (delivery == Delivery::latestOnly)
        helper->sendLatest (frames::Type::evaluate, text);
    else
        helper->send (frames::Type::evaluate, text);
}

void HelperWebView::resized()
{
    if (embedded != nullptr)
        embedded->setBounds (getLocalBounds());
}

void HelperWebView::parentHierarchyChanged() { startWhenDue(); }

void HelperWebView::visibilityChanged() { startWhenDue(); }

void HelperWebView::startWhenDue()
{
    if (helper != nullptr || givenUp)
        return;
    if (startWhen == Start::whenPageWanted ? ! pageWanted : ! isShowing() || getPeer() == nullptr)
        return;

    startHelper();
}

void HelperWebView::startHelper()
{
    supervisor.starting();
    int spawnError = 0;
    helper = HelperProcess::start (
        supervisor.getProgram(),
        [this] (frames::Frame&& frame, HelperProcess& from) { handleFrameFromReader (std::move (frame), from); },
        [safeThis = juce::Component::SafePointer<HelperWebView> (this)]
        {
            juce::MessageManager::callAsync ([safeThis]
            {
                if (safeThis != nullptr)
                    safeThis->helperEnded();
            });
        },
        &spawnError);

    if (helper == nullptr)
    {
        giveUp (supervisor.cannotStart (spawnError));
        return;
    }
    if (pageWanted)
        helper->send (frames::Type::loadPage, getResourceProviderRoot().toStdString());
}

void HelperWebView::helperEnded()
{
    if (helper == nullptr)
        return;

    const auto ending = helper->finish();
    embedded.reset(); // its window went with the helper
    helper.reset();

    const auto failure = supervisor.ended (ending.waitStatus, juce::String::fromUTF8 (ending.errorOutput.data(), (int) ending.errorOutput.size()),
                                           juce::Time::getMillisecondCounterHiRes());
    if (failure.has_value())
    {
        giveUp (*failure);
        return;
    }

    startWhenDue();
}

void HelperWebView::giveUp (const HelperSupervisor::Failure& failure)
{
    givenUp = true;
    std::cerr << failure.line() << std::endl;
    reportFailure (failure.what, failure.remedy);
}

// Reader thread. Resources are answered right here (the provider only reads constant
// data); everything else goes to the message thread in arrival order.
void HelperWebView::handleFrameFromReader (frames::Frame&& frame, HelperProcess& from)
{
    if (frame.type == frames::Type::resourceRequest)
    {
        if (frame.payload.size() < 4)
            return;

        const auto id = frames::readU32 (frame.payload, 0);
        const auto path = juce::String::fromUTF8 (frame.payload.data() + 4, (int) frame.payload.size() - 4);
        const auto resource = provide (path);

        const std::string_view body = resource ? std::string_view (reinterpret_cast<const char*> (resource->data.data()),
                                                                   resource->data.size())
                                               : std::string_view();
        const auto mimeType = resource ? resource->mimeType.toStdString() : std::string();
        from.send (frames::Type::resourceAnswer, frames::resourceAnswer (id, mimeType, body));
        return;
    }

    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<HelperWebView> (this),
                                      message = std::move (frame)]
    {
        if (safeThis == nullptr)
            return;

        if (message.type == frames::Type::ready)
        {
            safeThis->supervisor.up();
            safeThis->embedPlug (juce::String (message.payload));
            // The page starts afresh in a replacement helper; its scripts are best sent
            // from now on, when it is about to load.
            if (safeThis->windowsUp++ > 0)
                safeThis->reportRestart();
        }
        else if (message.type == frames::Type::event)
            safeThis->dispatchEvent (juce::String::fromUTF8 (message.payload.data(), (int) message.payload.size()));
    });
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
