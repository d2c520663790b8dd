#pragma once

#include "HelperProcess.h"
#include "WebView.h"

#include <map>
#include <memory>
#include <mutex>

namespace sv
{
/** The one web view helper process of a host process, shared by every editor: each
    editor's view is a numbered view in it. The process starts with the first view and
    lives as long as anyone holds this object: every open view, and every processor,
    so that a closed editor's page stays loaded for the next one. When the last holder
    lets go the socket closes and the helper, with its WebKit processes, exits.
    Message thread only, except where said. */
class SharedHelper : public std::enable_shared_from_this<SharedHelper>
{
public:
    /** Frames for one view (ready, event), on the message thread. */
    using ViewHandler = std::function<void (const frames::Frame&)>;

    /** The process's helper; a new one (not started yet) when nobody holds one. */
    static std::shared_ptr<SharedHelper> instance();

    ~SharedHelper();

    /** Opens a view, starting (or restarting) the helper process when needed; resource
        requests are answered from provider. Returns the view's number, 0 if the helper
        cannot be started. */
    std::uint32_t openView (WebView::ResourceProvider provider, ViewHandler handler);

    /** Closes a view; its page may be kept for the next one. Never waits. */
    void closeView (std::uint32_t view);

    /** Sends a frame about a view, in order; never waits. */
    void send (frames::Type type, std::uint32_t view, std::string_view rest);
    /** Sends a frame about a view that the view's next sendLatest may replace while it waits. */
    void sendLatest (frames::Type type, std::uint32_t view, std::string_view rest);

    /** The helper's process id, or -1 when it is not running. */
    pid_t getPid() const;

    SharedHelper() = default;

private:
    std::unique_ptr<HelperProcess> process;
    std::map<std::uint32_t, ViewHandler> handlers;
    std::uint32_t nextView = 1;

    // Read on the helper's reader thread.
    std::mutex providerLock;
    WebView::ResourceProvider provider;

    bool ensureRunning();
    void handleFrameFromReader (frames::Frame&& frame, HelperProcess& from);
    void deliver (const frames::Frame& frame);

    JUCE_DECLARE_NON_COPYABLE (SharedHelper)
};
} // namespace sv
