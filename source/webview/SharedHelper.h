#pragma once

#include "HelperProcess.h"
#include "HelperSupervisor.h"
#include "WebView.h"

#include <map>
#include <memory>
#include <mutex>

namespace sv
{
/** The one web view helper process of a host process, shared by every editor: each
    editor's view is a numbered view in it. The process starts with the first view, or
    ahead of it (warmUp), and lives as long as anyone holds this object: every open view,
    and every processor, so that a closed editor's page stays loaded for the next one.
    When the last holder lets go the socket closes and the helper, with its WebKit
    processes, exits.

    A helper that dies while views are open is started again and every open view is
    opened in it afresh, as HelperSupervisor allows; when it gives up, one line goes to
    standard error and every open view hears why. A view opened after that tries again.
    Message thread only, except where said. */
class SharedHelper : public std::enable_shared_from_this<SharedHelper>
{
public:
    /** What one view hears from the helper, on the message thread. */
    struct Client
    {
        virtual ~Client() = default;
        /** The view's window is up in the helper (again, after a restart): embed it. */
        virtual void windowUp (const juce::String& windowId) = 0;
        /** An event from the view's page, JSON {"eventId", "payload"}. */
        virtual void pageEvent (const juce::String& json) = 0;
        /** The helper died and another runs: the view's window went with the old one, and
            the view is open in the new one with no page yet. */
        virtual void restarted() = 0;
        /** The helper is given up on; the view is closed and nothing more comes. */
        virtual void givenUp (const HelperSupervisor::Failure& failure) = 0;
    };

    /** The process's helper for the shipped program; a new one (not started yet) when
        nobody holds one. */
    static std::shared_ptr<SharedHelper> instance();

    /** A helper of its own running program (tests). */
    explicit SharedHelper (juce::File program = HelperProcess::shippedProgram());
    ~SharedHelper();

    /** Opens a view for client, starting the helper when it does not run; resource
        requests are answered from provider. Returns the view's number, or 0 when the
        helper cannot be started (the client has heard why by then). */
    std::uint32_t openView (Client& client, WebView::ResourceProvider provider);

    /** Starts the helper ahead of the first view, so that the first editor finds WebKit
        up and the page loaded; the page's resources come from provider. Does nothing once
        the helper has been started, or tried, for any reason: a helper given up on waits
        for an editor. */
    void warmUp (WebView::ResourceProvider provider);

    /** Closes a view; its page may be kept for the next one. Never waits. */
    void closeView (std::uint32_t view);

    /** Sends a frame about a view, in order; never waits. */
    void send (frames::Type type, std::uint32_t view, std::string_view rest);
    /** Sends a frame about a view that the view's next sendLatest may replace while it waits. */
    void sendLatest (frames::Type type, std::uint32_t view, std::string_view rest);

    /** The helper's process id, or -1 when it is not running. */
    pid_t getPid() const;

private:
    const juce::File program;
    std::unique_ptr<HelperSupervisor> supervisor;
    std::unique_ptr<HelperProcess> process;
    std::map<std::uint32_t, Client*> views;
    std::uint32_t nextView = 1;
    int run = 0; // counts helper runs, so that frames of a run that ended are dropped

    // Read on the helper's reader thread.
    std::mutex providerLock;
    WebView::ResourceProvider provider;

    void serveFrom (WebView::ResourceProvider provider);
    bool startSupervised();
    bool start();
    void ended();
    void giveUp (const HelperSupervisor::Failure& failure);
    void handleFrameFromReader (frames::Frame&& frame, HelperProcess& from, int fromRun);
    void deliver (const frames::Frame& frame);

    JUCE_DECLARE_NON_COPYABLE (SharedHelper)
};
} // namespace sv
